#include "work_files.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hoarvale {

#ifdef _WIN32

std::filesystem::path WorkFilePath(Season season)
{
    return season == Season::Winter ? "C:\\tempw.bmp" : "c:\\tempf.bmp";
}

bool PrepareWorkFolder()
{
    return true;
}

#else

namespace {

// Only absolute locations count, as the base-directory convention asks; a relative one would move with the
// working directory.
std::filesystem::path AbsoluteFromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

std::filesystem::path HomeFolder()
{
    if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty())
        return home;
    if (const passwd *entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

// Never a fixed name in a shared temporary folder, where another user could plant a link under that name.
std::filesystem::path WorkFolder()
{
    if (auto runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime / "hoarvale";
    if (auto cache = AbsoluteFromEnvironment("XDG_CACHE_HOME"); !cache.empty())
        return cache / "hoarvale";
    return HomeFolder() / ".cache" / "hoarvale";
}

}  // namespace

std::filesystem::path WorkFilePath(Season season)
{
    return WorkFolder() / (season == Season::Winter ? "tempw.bmp" : "tempf.bmp");
}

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

}  // namespace hoarvale
