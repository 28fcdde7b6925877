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

// A folder and a name in it, with one delimiter between them unless the folder already ends in one; an empty
// folder gives the name alone. The folder and file lists and the save dialog build their paths so.
std::string JoinPath(std::string_view folder, std::string_view name);

// The folder, PathDelim and the name, joined as they are: a folder that ends in a delimiter gets a second one, and
// an empty folder gives the name in the root. The batch and the host's texture folder build their paths so.
std::string JoinPathAlwaysDelimited(std::string_view folder, std::string_view name);

// Whether two paths name one existing file, reached through links or hard links alike; false when either does not
// exist or cannot be examined, so a target not yet written is never its source.
bool SameFile(const std::filesystem::path &a, const std::filesystem::path &b);

// The entry of the folder with that name: its own spelling when it exists, else the first, in name order, of those
// whose names differ from it only in letter case. Names, as the lists show them, are found in any case.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path &folder, const std::string &name);

// The name part of a path: what follows the last delimiter.
std::string ExtractFileName(std::string_view path);

// The folder part of a path in the lists' form: without the trailing delimiter unless that is a root's.
std::string ExtractFileDir(std::string_view path);

// The chain of folders from the root down to the folder itself, each in the lists' form.
std::vector<std::string> FolderChain(std::string_view folder);

// The drives of this system: on Windows the drive roots; elsewhere the filesystem root and the mount points of the
// mounted volumes that are backed by a device, each a folder.
std::vector<std::string> ListDrives();

// The drives in a mount table, as /proc/self/mounts writes it (escapes such as \040 decoded). Exposed for testing.
std::vector<std::string> DrivesFromMountTable(std::string_view table);

// The drive a folder lies on: the longest drive that contains it; nothing when none does.
std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string> &drives);

}  // namespace hoarvale::platform
