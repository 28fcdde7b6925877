#pragma once

#include <filesystem>

// Where per-user and machine-wide files live: on Windows the profile's folders, elsewhere the folders of the
// base-directory convention. Only absolute locations count, as the convention asks; a relative one would move with
// the working directory.
namespace hoarvale::platform {

#ifdef _WIN32

// The user's local (not roaming) application data folder: %LOCALAPPDATA% when it names an absolute folder, else the
// one the system gives for the profile; empty when the system does not tell.
std::filesystem::path LocalAppDataFolder();

#else

// $HOME, else the user's entry in the password database, else the filesystem root.
std::filesystem::path HomeFolder();

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path UserConfigFolder();

// The first folder of $XDG_CONFIG_DIRS, else /etc/xdg.
std::filesystem::path MachineConfigFolder();

// $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path UserCacheFolder();

// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path UserDataFolder();

// $XDG_RUNTIME_DIR; empty when it is not set, since the convention names no default.
std::filesystem::path UserRuntimeFolder();

// A real folder, not a link, owned by this user and with no rights for anyone else, so that no other user can
// plant anything in it.
bool IsPrivateFolder(const std::filesystem::path &folder);

// Makes the folder private to this user (see IsPrivateFolder): it and any missing parent are made with the user's
// own rights only, and a real folder of this user's that is there already keeps only those; other folders on the
// way stay as they are. False when it is not private afterwards: missing, a link, someone else's, or its rights
// cannot be narrowed.
bool MakePrivateFolder(const std::filesystem::path &folder);

// Removes whatever stands under the name unless it is a regular file: a link goes itself, never what it points to.
// False when something other than a regular file is still there.
bool RemoveUnlessRegularFile(const std::filesystem::path &path);

#endif

}  // namespace hoarvale::platform
