/*
 * Reads and writes whole files for tests and records a folder's state as a map. The text functions
 * go through the byte functions, so line ends pass unchanged on both systems. FolderSnapshot
 * builds on ReadText, and on Windows adds the registry entries to the same map.
 */
#include "support/test_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/test_registry_keys.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace hoarvale::testing {

Bytes ReadBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    // Stream buffer iterators take each byte as it is; formatted reading would skip white space.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::filesystem::path &path)
{
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteBytes(const std::filesystem::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const std::filesystem::path &path, std::string_view text)
{
    WriteBytes(path, Bytes(text.begin(), text.end()));
}

std::string LinesOf(const std::vector<std::string> &texts)
{
    std::string lines;
    // The texts "a" and "b" give "a\nb\n"; an empty list gives an empty string, an empty text a
    // bare line end.
    for (const std::string &text : texts)
        lines += text + "\n";
    return lines;
}

bool MakeFifo([[maybe_unused]] const std::filesystem::path &path)
{
#ifdef _WIN32
    return false;
#else
    // Also false when mkfifo fails, for example because the path is taken.
    return mkfifo(path.c_str(), 0600) == 0;
#endif
}

std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path &root)
{
    std::map<std::string, std::string> snapshot;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).string();
        // The status of the entry itself, not of a link's target. The type is settled before
        // reading, because opening a named pipe to read would wait for a writer.
        const std::filesystem::file_status status = entry.symlink_status();
        if (std::filesystem::is_symlink(status))
            snapshot[name] = "(link to " + std::filesystem::read_symlink(entry.path()).string() + ")";
        else if (std::filesystem::is_regular_file(status))
            snapshot[name] = ReadText(entry.path());
        else
            snapshot[name] = std::filesystem::is_directory(status) ? "(folder)" : "(special file)";
    }
#ifdef _WIN32
    SnapshotTestKeys(snapshot);
#endif
    // The map is sorted by name, so two snapshots compare equal whatever order the folders were
    // listed in.
    return snapshot;
}

}  // namespace hoarvale::testing
