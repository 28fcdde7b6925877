#include "platform/files/folders.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/base/sysutils.h"
#include "platform/files/file_masks.h"
#include "platform/files/handles.h"
#include "platform/files/temporary_names.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

// What a listing keeps of a folder's visible entries.
enum class EntryKind { Folder, File };

// Only a leading dot hides an entry; the hidden attribute of Windows is not consulted.
bool IsHidden(std::string_view name)
{
    return name.starts_with('.');
}

#ifdef _WIN32
// The path in the long form the system takes at any length: whole, with "\\?\" in front ("\\?\UNC\" for a share).
std::wstring LongForm(const std::string &folder)
{
    const std::wstring given = PathOf(folder.empty() ? "." : folder).wstring();
    // Asked with no buffer, the call returns the size needed with the terminating null; the second
    // call returns the length without it. So "C:\a" gives 5, then 4, and the resize drops the
    // null.
    std::wstring full(GetFullPathNameW(given.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\"))
        return full;
    // Both leading backslashes go, since the prefix brings its own: "\\server\share" becomes
    // "\\?\UNC\server\share".
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The common failures become portable codes, which callers can compare with std::errc on either
// platform; others keep the system's number.
std::error_code ListingError(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
        return std::make_error_code(std::errc::permission_denied);
    default:
        return {static_cast<int>(code), std::system_category()};
    }
}

// The system's own listing: the run-time library's, under std::filesystem, fails on paths of 260 characters and more.
template <typename Keep>
void ReadEntries(const std::string &folder, Keep keep, std::error_code &error)
{
    std::wstring pattern = LongForm(folder);
    if (!pattern.ends_with(L'\\'))
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        error = ListingError(GetLastError());
        return;
    }
    do {
        const std::string name = TextOf(fs::path(found.cFileName));
        if (name != "." && name != "..")
            keep(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File);
    } while (FindNextFileW(search, &found));
    const DWORD ended = GetLastError();
    FindClose(search);
    if (ended != ERROR_NO_MORE_FILES)
        error = ListingError(ended);
}
#else
// The entries' kinds as the listing gives them, looked at only for a link or where the file system gives none: a
// folder of thirty thousand textures is read in a few milliseconds.
template <typename Keep>
void ReadEntries(const std::string &folder, Keep keep, std::error_code &error)
{
    DIR *listing = opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) {
        error = {errno, std::generic_category()};
        return;
    }
    errno = 0;
    while (const dirent *entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat status {};
            type = fstatat(dirfd(listing), entry->d_name, &status, 0) != 0 ? DT_UNKNOWN
                   : S_ISDIR(status.st_mode)                               ? DT_DIR
                   : S_ISREG(status.st_mode)                               ? DT_REG
                                                                           : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            keep(name, EntryKind::Folder);
        else if (type == DT_REG)
            keep(name, EntryKind::File);
        errno = 0;
    }
    if (errno != 0)
        error = {errno, std::generic_category()};
    closedir(listing);
}
#endif

// The visible entries of the kind whose names match the mask, sorted as the lists show them.
std::vector<std::string> ListEntries(const std::string &folder, EntryKind kind, std::string_view mask,
                                     std::error_code &error)
{
    std::vector<std::string> names;
    // ReadEntries on Windows sets the error only on failure, so an old value from the caller would
    // otherwise look like a new one.
    error.clear();
    ReadEntries(
        folder,
        [&](const std::string &name, EntryKind found) {
            if (found == kind && !IsHidden(name) && MatchesMask(name, mask))
                names.push_back(name);
        },
        error);
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) { return FileNameLess(a, b); });
    return names;
}

// Decodes the octal escapes (\040 for a blank) that the mount table uses inside its fields.
std::string Unescaped(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands. For "\040" alone,
        // i is 0 and 3 < 4, so the digits are all in range.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
                text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

bool Contains(std::string_view drive, std::string_view folder)
{
#ifdef _WIN32
    // Drive letters and names on Windows mean the same in either case.
    if (folder.size() < drive.size() || !SameText(folder.substr(0, drive.size()), drive))
        return false;
#else
    if (!folder.starts_with(drive))
        return false;
#endif
    // A shared beginning is not enough: "/mnt/a" contains "/mnt/a/x" but not "/mnt/ab". A root
    // such as "/" ends in a delimiter itself, so whatever follows lies in it. The equal-size test
    // comes first, which keeps the last index within the folder; the drive must not be empty.
    return folder.size() == drive.size() || IsPathDelimiter(drive.back()) || IsPathDelimiter(folder[drive.size()]);
}

// FNV-1a over the name in one letter case (see LowerCaseChar): names that differ only in letter case share it.
std::uint32_t FoldedHash(std::string_view name)
{
    std::uint32_t hash = 2166136261U;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(LowerCaseChar(c))) * 16777619U;
    return hash;
}

bool IsLetter(char c)
{
    const char lower = LowerCaseChar(c);
    return lower >= 'a' && lower <= 'z';
}

// How many looks at other spellings of names cost about what listing the folder does, reckoned from its size. On
// ext4 a look at a missing name costs what listing some 80 bytes of the folder does with the names cached and some
// 300 without (docs/speed.md): at 128 bytes a look, the looks never cost much more than the listing they spare,
// however large the folder. Windows compares names without regard to case: another spelling stands there only in a
// folder made case sensitive, which the listing serves.
std::uintmax_t LooksWorthAListing([[maybe_unused]] const std::string &folder)
{
#ifdef _WIN32
    return 0;
#else
    struct stat status {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0 || status.st_size <= 0)
        return 0;
    return static_cast<std::uintmax_t>(status.st_size) / 128;
#endif
}

}  // namespace

std::string GetCurrentDir()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? std::string() : TextOf(current);
}

bool SetCurrentDir(const std::string &folder)
{
    std::error_code error;
    // The working directory belongs to the whole process, so relative paths used elsewhere change
    // their meaning too.
    fs::current_path(PathOf(folder), error);
    return !error;
}

std::vector<std::string> ListSubfolders(const std::string &folder)
{
    std::error_code ignored;
    return ListEntries(folder, EntryKind::Folder, "*", ignored);
}

std::vector<std::string> ListFiles(const std::string &folder, std::string_view mask, std::error_code *error)
{
    std::error_code ignored;
    return ListEntries(folder, EntryKind::File, mask, error != nullptr ? *error : ignored);
}

std::vector<std::string> ListFilesNamed(const std::string &folder, const std::string &name)
{
    std::error_code error;
    std::vector<std::string> names = ListFiles(folder, "*", &error);
    std::erase_if(names, [&name](const std::string &listed) { return !SameText(listed, name); });
    if (error && names.empty()) {
        std::error_code ignored;
        const fs::path file = PathOf(folder.empty() ? "." : folder) / PathOf(name);
        if (fs::is_regular_file(file, ignored) && !name.starts_with('.'))
            names.push_back(name);
    }
    return names;
}

bool SameFile(const fs::path &a, const fs::path &b)
{
    std::error_code error;
    // A path that leads nowhere is no file at all, which one look settles: the usual case of a new output.
    if (!fs::exists(fs::status(a, error)))
        return false;
    return fs::equivalent(a, b, error);
}

std::vector<std::string> DrivesFromMountTable(std::string_view table)
{
    // The root is there whatever the table says, even when it is empty.
    std::vector<std::string> drives{"/"};
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        // Lines whose first field is not under "/dev/", such as those for proc or tmpfs, are
        // passed over.
        if (!(fields >> device >> mountPoint) || !device.starts_with("/dev/"))
            continue;
        const std::string folder = Unescaped(mountPoint);
        std::error_code error;
        // The mount point is decoded before this look, as an escaped name would not be found on
        // disk. A folder mounted on twice is listed once.
        if (fs::is_directory(folder, error) && std::find(drives.begin(), drives.end(), folder) == drives.end())
            drives.push_back(folder);
    }
    // Sorting starts after the first element, so the root stays in front.
    std::sort(drives.begin() + 1, drives.end());
    return drives;
}

std::vector<std::string> ListDrives()
{
#ifdef _WIN32
    std::vector<std::string> drives;
    const DWORD mask = GetLogicalDrives();
    // Bit 0 stands for A, so a mask of 12 (bits 2 and 3) gives "C:\" and "D:\".
    for (int letter = 0; letter < 26; ++letter) {
        if ((mask >> letter) & 1U)
            drives.push_back(std::string(1, static_cast<char>('A' + letter)) + ":\\");
    }
    return drives;
#else
    std::ifstream in("/proc/self/mounts");
    std::ostringstream table;
    // If the table cannot be opened, the text stays empty and the result is the root alone.
    table << in.rdbuf();
    return DrivesFromMountTable(table.str());
#endif
}

std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string> &drives)
{
    std::optional<std::string> best;
    for (const std::string &drive : drives) {
        // With "/" and "/home", the folder "/home/x" gets "/home". Among equally long matches the
        // first in the list wins.
        if (Contains(drive, folder) && (!best || drive.size() > best->size()))
            best = drive;
    }
    return best;
}

std::optional<std::string> FolderFiles::Find(std::string_view name)
{
    std::error_code error;
    if (fs::is_regular_file(PathOf(JoinPath(folder_, name)), error))
        return std::string(name);
    return FindInAnotherCase(name);
}

std::optional<std::string> FolderFiles::FindInAnotherCase(std::string_view name)
{
    if (IsHidden(name))
        return std::nullopt;
    if (!listed_ && AffordsLooksAt(name))
        return FirstOtherSpelling(name);
    if (!listed_)
        List();
    const std::uint32_t hash = FoldedHash(name);
    const std::size_t last = slots_.size() - 1;
    // Of the names in one letter case, the first in name order; they all lie in the run of slots the hash starts.
    std::optional<std::string_view> first;
    for (std::size_t at = hash & last; slots_[at].name != 0; at = (at + 1) & last) {
        const std::string_view listed = Name(slots_[at].name - 1);
        if (slots_[at].hash == hash && SameText(listed, name) && (!first || listed < *first))
            first = listed;
    }
    if (!first)
        return std::nullopt;
    return std::string(*first);
}

bool FolderFiles::AffordsLooksAt(std::string_view name)
{
    if (!looks_)
        looks_ = LooksWorthAListing(folder_);
    // A name the system would cut short at a zero byte is left to the listing, which compares it whole.
    const auto letters = std::count_if(name.begin(), name.end(), IsLetter);
    if (letters >= 32 || name.find('\0') != std::string_view::npos)
        return false;
    const std::uintmax_t others = (std::uintmax_t{1} << letters) - 1;
    if (others > *looks_)
        return false;
    *looks_ -= others;
    return true;
}

std::optional<std::string> FolderFiles::FirstOtherSpelling(std::string_view name)
{
    std::string spelling(name);
    std::vector<std::size_t> letters;
    for (std::size_t at = 0; at < name.size(); ++at) {
        if (IsLetter(name[at]))
            letters.push_back(at);
    }
    // Counting up with the first letter's case as the highest bit, upper case before lower, goes through the
    // spellings in name order.
    for (std::uint32_t cases = 0; cases < (std::uint32_t{1} << letters.size()); ++cases) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const char lower = LowerCaseChar(name[letters[i]]);
            const bool upper = ((cases >> (letters.size() - 1 - i)) & 1U) == 0;
            spelling[letters[i]] = upper ? static_cast<char>(lower - 'a' + 'A') : lower;
        }
        if (spelling != name && IsFileNamed(spelling))
            return spelling;
    }
    return std::nullopt;
}

// A file stands under the name, a link to one too.
bool FolderFiles::IsFileNamed(const std::string &name)
{
#ifdef _WIN32
    std::error_code error;
    return fs::is_regular_file(PathOf(JoinPath(folder_, name)), error);
#else
    if (handle_ < 0)
        handle_ = ::open(folder_.empty() ? "." : folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    return ::fstatat(handle_, name.c_str(), &status, 0) == 0 && S_ISREG(status.st_mode);
#endif
}

FolderFiles::~FolderFiles()
{
#ifndef _WIN32
    if (handle_ >= 0)
        ::close(handle_);
#endif
}

void FolderFiles::List()
{
    listed_ = true;
    // A folder that cannot be read to its end finds what was read of it.
    std::error_code ignored;
    ReadEntries(
        folder_,
        [this](const std::string &entry, EntryKind kind) {
            if (kind == EntryKind::File && !IsHidden(entry)) {
                names_ += entry;
                ends_.push_back(names_.size());
            }
        },
        ignored);
    // At most half the slots taken, so that a lookup meets a free one within a step or two.
    slots_.assign(std::bit_ceil(2 * ends_.size() + 1), Slot{});
    const std::size_t last = slots_.size() - 1;
    for (std::size_t place = 0; place < ends_.size(); ++place) {
        const std::uint32_t hash = FoldedHash(Name(place));
        std::size_t at = hash & last;
        while (slots_[at].name != 0)
            at = (at + 1) & last;
        slots_[at] = {hash, static_cast<std::uint32_t>(place + 1)};
    }
}

std::string_view FolderFiles::Name(std::size_t place) const
{
    const std::size_t start = place == 0 ? 0 : ends_[place - 1];
    return std::string_view(names_).substr(start, ends_[place] - start);
}

std::optional<std::filesystem::path> FindEntry(const std::filesystem::path &folder, const std::string &name)
{
    std::error_code error;
    // Entries of any kind count here, hidden ones too, unlike in the lists above. Where the file
    // system ignores case, this look already succeeds and the result keeps the caller's spelling.
    if (std::filesystem::exists(folder / PathOf(name), error))
        return folder / PathOf(name);
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
        names.push_back(TextOf(entry->path().filename()));
    const std::optional<std::string> found = FindNameInAnyCase(names, name);
    if (!found)
        return std::nullopt;
    return folder / PathOf(*found);
}

bool CanCreateFilesIn(const fs::path &folder)
{
    const std::string probe = ".hoarvale-probe-" + replacement::RandomLetters();
    Folder opened;
    OpenFile file;
    if (Folder::Open(folder, opened) || opened.OpenToWrite(probe, 0600, true, file))
        return false;
    file = OpenFile();
    opened.Unlink(probe);
    return true;
}

}  // namespace hoarvale::platform
