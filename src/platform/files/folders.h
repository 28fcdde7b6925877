#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace hoarvale::platform {

// The process's working directory as the system reports it: no trailing delimiter except for a root.
std::string GetCurrentDir();

// Makes a folder the working directory; false when it cannot be entered.
bool SetCurrentDir(const std::string &folder);

// The names of the visible subfolders of a folder, sorted as the lists show them; empty when it cannot be read.
std::vector<std::string> ListSubfolders(const std::string &folder);

// The names of the visible files of a folder that match the mask (see MatchesMask), sorted.
std::vector<std::string> ListFiles(const std::string &folder, std::string_view mask);
// The same, with the reason in error when the folder cannot be read to its end.
std::vector<std::string> ListFiles(const std::string &folder, std::string_view mask, std::error_code &error);

// The visible files of a folder whose names are the name in any letter case, sorted. A folder that can be entered
// but not listed still holds the file of the name itself when there is one, as opening it by its path finds it.
std::vector<std::string> ListFilesNamed(const std::string &folder, const std::string &name);

// Whether a file can be made in the folder now: one is made under a hidden name no other file has, and removed at
// once. The rights alone do not tell, as a read-only mount or a Windows folder's access list can refuse a writer
// that has them.
bool CanCreateFilesIn(const std::filesystem::path &folder);

// Whether two paths name one existing file, reached through links or hard links alike; false when either does not
// exist or cannot be examined, so a target not yet written is never its source.
bool SameFile(const std::filesystem::path &a, const std::filesystem::path &b);

// The entry of the folder with that name: its own spelling when it exists, else the first, in name order, of those
// whose names differ from it only in letter case. Names, as the lists show them, are found in any case.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path &folder, const std::string &name);

// The drives of this system: on Windows the drive roots; elsewhere the filesystem root and the mount points of the
// mounted volumes that are backed by a device, each a folder.
std::vector<std::string> ListDrives();

// The drives in a mount table, as /proc/self/mounts writes it (escapes such as \040 decoded). Exposed for testing.
std::vector<std::string> DrivesFromMountTable(std::string_view table);

// The drive a folder lies on: the longest drive that contains it; nothing when none does.
std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string> &drives);

}  // namespace hoarvale::platform
