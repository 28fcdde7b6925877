/*
 * Places hive files below the isolated configuration folders and reads results back for the tests.
 * WriteHive supplies the header, so callers pass only keys and values, and FolderSnapshot turns a
 * folder tree into a map that can be compared before and after an action.
 */
#include "hive_test_files.h"

namespace hoarvale::testing {

std::filesystem::path UserHivePath(const IsolatedUserFolders &folders)
{
    return folders.ConfigHome() / "hoarvale" / "user.reg";
}

std::filesystem::path MachineHivePath(const IsolatedUserFolders &folders)
{
    return folders.ConfigDir() / "hoarvale" / "machine.reg";
}

void WriteHive(const std::filesystem::path &path, std::string_view body)
{
    // Folders that already exist are no error, so a test may write the same hive again.
    std::filesystem::create_directories(path.parent_path());
    WriteText(path, "REGEDIT4\n\n" + std::string(body));
}

std::string ReadText(const std::filesystem::path &path)
{
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path &root)
{
    std::map<std::string, std::string> snapshot;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).string();
        // This is the status of the entry itself, not of a link's target. With a status that
        // follows links, the first branch below would never be taken.
        const std::filesystem::file_status status = entry.symlink_status();
        if (std::filesystem::is_symlink(status))
            snapshot[name] = "(link to " + std::filesystem::read_symlink(entry.path()).string() + ")";
        else if (std::filesystem::is_regular_file(status))
            snapshot[name] = ReadText(entry.path());
        else
            snapshot[name] = std::filesystem::is_directory(status) ? "(folder)" : "(special file)";
    }
    return snapshot;
}

}  // namespace hoarvale::testing
