#include "work_files.h"

#include <cerrno>
#include <string>

#include "platform/core/user_folders.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hoarvale::app {

namespace {

std::filesystem::path WorkFolder();

}  // namespace

std::filesystem::path WorkFilePath(Season season)
{
    return WorkFolder() / (season == Season::Winter ? "tempw.bmp" : "tempf.bmp");
}

#ifdef _WIN32

namespace {

// The root of drive C, where the files once lived, is closed to normal users on current Windows; the user's own
// local application data folder is always theirs to write.
std::filesystem::path WorkFolder()
{
    return platform::LocalAppDataFolder() / "Hoarvale";
}

}  // namespace

bool PrepareWorkFolder()
{
    const std::filesystem::path folder = WorkFolder();
    if (!folder.has_parent_path())
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(std::filesystem::symlink_status(folder, error));
}

#else

namespace {

// Never a fixed name in a shared temporary folder, where another user could plant a link under that name.
std::filesystem::path WorkFolder()
{
    if (auto runtime = platform::UserRuntimeFolder(); !runtime.empty())
        return runtime / "hoarvale";
    return platform::UserCacheFolder() / "hoarvale";
}

}  // namespace

bool PrepareWorkFolder()
{
    const std::filesystem::path folder = WorkFolder();
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return false;
    return (status.st_mode & 0777) == 0700 || chmod(folder.c_str(), 0700) == 0;
}

#endif

}  // namespace hoarvale::app
