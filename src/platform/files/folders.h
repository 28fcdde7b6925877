#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace hoarvale::platform {

// The process's working directory as the system reports it: no trailing delimiter except for a root.
std::string GetCurrentDir();

// Makes a folder the working directory; false when it cannot be entered.
bool SetCurrentDir(const std::string &folder);

// The names of the visible subfolders of a folder, sorted as the lists show them; empty when it cannot be read.
std::vector<std::string> ListSubfolders(const std::string &folder);

// The names of the visible files of a folder that match the mask (see MatchesMask), sorted; given `error`, with the
// reason there when the folder cannot be read to its end.
std::vector<std::string> ListFiles(const std::string &folder, std::string_view mask, std::error_code *error = nullptr);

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

// The files of one folder, and the one rule a listed name finds its file by: its own spelling where a file stands
// under it (a link to one counts), else the first, in name order, of the visible files whose names differ from it
// only in letter case; a folder or anything else of the name is never found. A name's other spellings are looked at
// one by one, in name order, while the looks cost less than listing the folder would; after that the folder is
// listed once, however many names are found through it after. The batch, the source file list and convert find
// their files through here.
class FolderFiles {
public:
    explicit FolderFiles(std::string folder) : folder_(std::move(folder)) {}
    // Exposed for testing: at most that many looks at other spellings before the folder is listed, 0 for a listing at
    // the first name not found in its own spelling.
    FolderFiles(std::string folder, std::uintmax_t looks) : folder_(std::move(folder)), looks_(looks) {}
    ~FolderFiles();
    FolderFiles(const FolderFiles &) = delete;
    FolderFiles &operator=(const FolderFiles &) = delete;

    const std::string &Folder() const { return folder_; }
    // The file's name as found in the folder, or none.
    std::optional<std::string> Find(std::string_view name);
    // The same for a name whose own spelling its caller has just found to be no file.
    std::optional<std::string> FindInAnotherCase(std::string_view name);

private:
    // One slot of the listing's table: a name's hash in one letter case, and the name's place plus one (0: free).
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t name = 0;
    };
    // Whether the looks left cover all the name's other spellings; they are then spent on it.
    bool AffordsLooksAt(std::string_view name);
    std::optional<std::string> FirstOtherSpelling(std::string_view name);
    bool IsFileNamed(const std::string &name);
    void List();
    std::string_view Name(std::size_t place) const;

    std::string folder_;
    // Reckoned from the folder's size when first needed.
    std::optional<std::uintmax_t> looks_;
    // The folder held open for the looks on POSIX systems, so that a look walks no path; -1 before the first.
    int handle_ = -1;
    bool listed_ = false;
    // The names of the folder's files one after another, where each ends, and a table of them by their names in one
    // letter case, open addressed: all a lookup needs, in three buffers however large the folder.
    std::string names_;
    std::vector<std::size_t> ends_;
    std::vector<Slot> slots_;
};

// The entry of the folder with that name, a folder too: its own spelling when it exists, else the first, in name
// order, of those whose names differ from it only in letter case, as Windows finds a path's parts.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path &folder, const std::string &name);

// The drives of this system: on Windows the drive roots; elsewhere the filesystem root and the mount points of the
// mounted volumes that are backed by a device, each a folder.
std::vector<std::string> ListDrives();

// The drives in a mount table, as /proc/self/mounts writes it (escapes such as \040 decoded). Exposed for testing.
std::vector<std::string> DrivesFromMountTable(std::string_view table);

// The drive a folder lies on: the longest drive that contains it; nothing when none does.
std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string> &drives);

}  // namespace hoarvale::platform
