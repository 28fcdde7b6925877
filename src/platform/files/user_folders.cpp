/*
 * Works out folder locations from environment variables with fallbacks, and checks or creates
 * folders that only this user may enter. Each lookup reads the environment afresh and none checks
 * that the folder it returns exists. The test for a private folder and the code that makes one
 * share a single look at owner, type and rights on disk.
 */
#include "platform/files/user_folders.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/paths.h"

namespace hoarvale::platform {

namespace fs = std::filesystem;

namespace {

fs::path AbsoluteFolder(std::string_view folder)
{
    return RootLength(folder) > 0 ? fs::path(folder) : fs::path();
}

// The variable's folder where it names an absolute one, else `otherwise`.
fs::path FromEnvironment(const char *name, const fs::path &otherwise = {})
{
    const char *value = std::getenv(name);
    // An unset variable must not reach the string_view, which cannot be built from null.
    const fs::path folder = value == nullptr ? fs::path() : AbsoluteFolder(value);
    return folder.empty() ? otherwise : folder;
}

constexpr mode_t kPrivateRights = 0700;

// The rights of a real folder (not a link) that this user owns; nothing for anything else.
std::optional<mode_t> OwnFolderRights(const fs::path &folder)
{
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
        return std::nullopt;
    // The mask leaves out the set-id and sticky bits, so a folder with mode 02700 still compares
    // equal to 0700.
    return status.st_mode & 0777;
}

// Makes the folder and any missing parent with the user's own rights only; folders that are there stay as they are.
void MakeMissingFolders(const fs::path &folder)
{
    std::error_code error;
    if (folder.empty() || fs::is_directory(folder, error))
        return;
    // Parents come first, since mkdir makes one level: with only /a there, /a/b/c makes /a/b, then
    // /a/b/c. The recursion ends at an existing folder, the root or an empty path.
    if (folder.has_relative_path() && folder.parent_path() != folder)
        MakeMissingFolders(folder.parent_path());
    // The result is dropped because MakePrivateFolder looks at the folder afterwards, whoever made
    // it.
    mkdir(folder.c_str(), kPrivateRights);
}

}  // namespace

fs::path HomeFolder()
{
    if (fs::path home = FromEnvironment("HOME"); !home.empty())
        return home;
    if (const passwd *entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != 0)
        return entry->pw_dir;
    return "/";
}

fs::path UserConfigFolder()
{
    return FromEnvironment("XDG_CONFIG_HOME", HomeFolder() / ".config");
}

fs::path MachineConfigFolder()
{
    const char *list = std::getenv("XDG_CONFIG_DIRS");
    const std::string_view folders = list == nullptr ? "" : list;
    // "/a:/b" gives /a; without a colon, find returns npos and substr takes the whole text.
    const fs::path first = AbsoluteFolder(folders.substr(0, folders.find(':')));
    return first.empty() ? fs::path("/etc/xdg") : first;
}

fs::path UserCacheFolder()
{
    return FromEnvironment("XDG_CACHE_HOME", HomeFolder() / ".cache");
}

fs::path UserDataFolder()
{
    return FromEnvironment("XDG_DATA_HOME", HomeFolder() / ".local" / "share");
}

fs::path UserRuntimeFolder()
{
    return FromEnvironment("XDG_RUNTIME_DIR");
}

bool IsPrivateFolder(const fs::path &folder)
{
    const std::optional<mode_t> rights = OwnFolderRights(folder);
    return rights && *rights == kPrivateRights;
}

bool MakePrivateFolder(const fs::path &folder)
{
    MakeMissingFolders(folder);
    const std::optional<mode_t> rights = OwnFolderRights(folder);
    // chmod runs only once the folder is known to be real and this user's own.
    return rights && (*rights == kPrivateRights || chmod(folder.c_str(), kPrivateRights) == 0);
}

bool RemoveUnlessRegularFile(const fs::path &path)
{
    struct stat status {};
    // A failing lstat counts as nothing in the way; unlink does not remove a folder, so one gives
    // false.
    return lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || unlink(path.c_str()) == 0;
}

}  // namespace hoarvale::platform
