#include "settings/program_folders.h"

#include "platform/files/user_folders.h"
#include "platform/registry/registry.h"

namespace hoarvale::settings {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

constexpr const char *kProgramFolder = "Hoarvale";

}  // namespace

fs::path ProgramDataFolder()
{
    return platform::LocalAppDataFolder() / kProgramFolder;
}

// The root of drive C, where the files once lived, is closed to normal users on current Windows; the user's own
// local application data folder is always theirs to write.
fs::path WorkFolder()
{
    return ProgramDataFolder();
}

bool MakeWorkFolder()
{
    const fs::path folder = WorkFolder();
    if (!folder.has_parent_path())
        return false;
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(fs::symlink_status(folder, error));
}

#else

namespace {

constexpr const char *kProgramFolder = "hoarvale";

}  // namespace

fs::path ProgramDataFolder()
{
    return platform::UserDataFolder() / kProgramFolder;
}

fs::path WorkFolder()
{
    if (auto runtime = platform::UserRuntimeFolder(); !runtime.empty() && platform::IsPrivateFolder(runtime))
        return runtime / kProgramFolder;
    return platform::UserCacheFolder() / kProgramFolder;
}

bool MakeWorkFolder()
{
    return platform::MakePrivateFolder(WorkFolder());
}

#endif

void UseProgramSettingsFiles()
{
    platform::SetRegistryFolderName(kProgramFolder);
}

}  // namespace hoarvale::settings
