// Files and folders through handles on Windows. Windows has no calls relative to an open folder, so a folder is
// its path, checked when opened; files are opened with the flag that does not follow reparse points (links and
// junctions), and a reparse point is never taken for a file or folder.
#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/base/native_path.h"
#include "platform/files/handles.h"

namespace hoarvale::platform {

namespace fs = std::filesystem;

namespace {

std::error_code SystemError(DWORD code = GetLastError())
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return std::make_error_code(std::errc::file_exists);
    case ERROR_NOT_SAME_DEVICE:
        return std::make_error_code(std::errc::cross_device_link);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
        return std::make_error_code(std::errc::operation_would_block);
    default:
        return std::make_error_code(std::errc::permission_denied);
    }
}

// The path of a name in the folder: a name of the folder's own, or else the empty path, which every call refuses as
// missing, so that no path, "." or ".." reaches out of the folder.
fs::path Within(const fs::path &folder, std::string_view name)
{
    const bool own =
        !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
    return own ? folder / PathOf(name) : fs::path();
}

// 1970-01-01 in the 100 ns ticks since 1601 that Windows counts file times in.
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What the open file is, a reparse point as a link.
Entry EntryOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return {};
    Entry entry;
    const DWORD attributes = info.dwFileAttributes;
    entry.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Entry::Kind::Link
                 : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? Entry::Kind::Directory
                                                                  : Entry::Kind::Regular;
    entry.identity = {info.dwVolumeSerialNumber, (std::uintmax_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    entry.size = (std::uintmax_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    const std::uint64_t ticks =
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    entry.modified = (static_cast<std::int64_t>(ticks) - kUnixEpochTicks) * 100;
    entry.permissions = entry.kind == Entry::Kind::Directory          ? 0700
                        : (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0400
                                                                      : 0600;
    return entry;
}

// What stands at the path: through a reparse point with `follow`, else the reparse point itself.
std::error_code LookThrough(const fs::path &path, bool follow, Entry &entry)
{
    const HANDLE handle =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return SystemError();
    entry = EntryOf(handle);
    CloseHandle(handle);
    return {};
}

Entry EntryAt(const fs::path &path)
{
    Entry entry;
    LookThrough(path, false, entry);
    return entry;
}

HANDLE HandleOf(int descriptor)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Opens a file by its path, never through a reparse point, as a C run-time descriptor.
std::error_code OpenPath(const fs::path &path, DWORD access, DWORD creation, OpenFile &file, DWORD share = kShareAll)
{
    const HANDLE handle = CreateFileW(path.c_str(), access, share, nullptr, creation,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return SystemError();
    if (const Entry::Kind kind = EntryOf(handle).kind; kind != Entry::Kind::Regular) {
        CloseHandle(handle);
        return kind == Entry::Kind::Link ? std::make_error_code(std::errc::too_many_symbolic_link_levels)
                                         : NotARegularFileError();
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return std::make_error_code(std::errc::too_many_files_open);
    }
    file = OpenFile(descriptor);
    return {};
}

// Where a positioned read or write starts.
OVERLAPPED At(std::uintmax_t offset)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// The most one call reads or writes.
constexpr std::size_t kMaxAtOnce = 1u << 30;

}  // namespace

std::error_code LookAt(const fs::path &path, Entry &entry)
{
    return LookThrough(path, true, entry);
}

// Written through the system's handle, so that the C run-time turns no line feed into CR LF.
std::error_code OpenFile::Duplicate(int descriptor, OpenFile &file)
{
    const int handle = _dup(descriptor);
    if (handle < 0)
        return std::make_error_code(std::errc::bad_file_descriptor);
    file = OpenFile(handle);
    return {};
}

// Nothing at a destination is written straight into on Windows.
std::error_code OpenFile::OpenDevice(const fs::path &, OpenFile &)
{
    return std::make_error_code(std::errc::operation_not_supported);
}

namespace {

// Windows lets a lock go some time after its handle is closed, when it finds the resources: a lock is given up
// first, so that the next holder finds it free at once. A file that holds none answers with an error, which is all.
int Unlocked(int descriptor)
{
    OVERLAPPED from{};
    if (descriptor >= 0)
        UnlockFileEx(HandleOf(descriptor), 0, MAXDWORD, MAXDWORD, &from);
    return descriptor;
}

}  // namespace

OpenFile::~OpenFile()
{
    if (descriptor_ >= 0)
        _close(Unlocked(descriptor_));
}

std::error_code OpenFile::Close()
{
    return _close(Unlocked(std::exchange(descriptor_, -1))) == 0 ? std::error_code{} : SystemError();
}

Entry OpenFile::Look() const
{
    return EntryOf(HandleOf(descriptor_));
}

// A positioned write moves the file's position too, so an append goes to the end first.
std::error_code OpenFile::Write(std::string_view text, std::optional<std::uintmax_t> offset) const
{
    const HANDLE handle = HandleOf(descriptor_);
    if (!offset)
        SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_END);
    while (!text.empty()) {
        DWORD written = 0;
        OVERLAPPED at = At(offset.value_or(0));
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(std::min(text.size(), kMaxAtOnce)), &written,
                       offset ? &at : nullptr))
            return SystemError();
        if (written == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        text.remove_prefix(written);
        if (offset)
            *offset += written;
    }
    return {};
}

std::error_code OpenFile::ReadAt(char *data, std::size_t size, std::uintmax_t offset, std::size_t &read) const
{
    DWORD count = 0;
    OVERLAPPED at = At(offset);
    if (!ReadFile(HandleOf(descriptor_), data, static_cast<DWORD>(std::min(size, kMaxAtOnce)), &count, &at)) {
        if (GetLastError() != ERROR_HANDLE_EOF)
            return SystemError();
        count = 0;
    }
    read = count;
    return {};
}

// Windows copies through the buffer.
std::error_code OpenFile::KernelCopyTo(const OpenFile &, std::uintmax_t, std::uintmax_t, std::size_t &) const
{
    return std::make_error_code(std::errc::operation_not_supported);
}

// Windows files carry no rwx bits of the kind kept here.
std::error_code OpenFile::SetPermissions(unsigned) const
{
    return {};
}

std::error_code OpenFile::SetModified(std::int64_t nanoseconds) const
{
    const auto ticks = static_cast<std::uint64_t>(nanoseconds / 100 + kUnixEpochTicks);
    FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    return SetFileTime(HandleOf(descriptor_), nullptr, nullptr, &time) ? std::error_code{} : SystemError();
}

std::error_code OpenFile::Sync() const
{
    return FlushFileBuffers(HandleOf(descriptor_)) ? std::error_code{} : SystemError();
}

std::error_code OpenFile::Lock(bool wait) const
{
    OVERLAPPED from{};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(HandleOf(descriptor_), flags, 0, MAXDWORD, MAXDWORD, &from) ? std::error_code{} : SystemError();
}

// A file made by MakeHeld is its writer's while open: Windows deletes no file opened without sharing its deletion.
std::error_code OpenFile::Hold(OpenFile &) const
{
    return {};
}

Folder::~Folder() = default;

std::error_code Folder::Open(const fs::path &path, Folder &folder)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : path, error);
    if (error)
        return error;
    if (!fs::is_directory(absolute, error))
        return error ? error : std::make_error_code(std::errc::not_a_directory);
    folder = Folder(0, absolute);
    return {};
}

Entry Folder::Look() const
{
    return EntryAt(path_);
}

Entry Folder::Look(std::string_view name) const
{
    return EntryAt(Within(path_, name));
}

std::vector<std::string> Folder::Names(std::error_code &error) const
{
    std::vector<std::string> names;
    error.clear();
    for (fs::directory_iterator entry(path_, error), end; !error && entry != end; entry.increment(error))
        names.push_back(TextOf(entry->path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::error_code Folder::OpenFolder(std::string_view name, Folder &folder) const
{
    const Entry entry = Look(name);
    if (entry.kind == Entry::Kind::Link)
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    if (entry.kind == Entry::Kind::Nothing)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    if (entry.kind != Entry::Kind::Directory)
        return std::make_error_code(std::errc::not_a_directory);
    folder = Folder(0, Within(path_, name));
    return {};
}

std::error_code Folder::MakeFolder(std::string_view name, unsigned) const
{
    return CreateDirectoryW(Within(path_, name).c_str(), nullptr) ? std::error_code{} : SystemError();
}

std::error_code Folder::OpenToRead(std::string_view name, OpenFile &file) const
{
    return OpenPath(Within(path_, name), GENERIC_READ, OPEN_EXISTING, file);
}

std::error_code Folder::OpenToWrite(std::string_view name, unsigned, bool exclusive, OpenFile &file) const
{
    return OpenPath(Within(path_, name), GENERIC_READ | GENERIC_WRITE, exclusive ? CREATE_NEW : OPEN_ALWAYS, file);
}

std::error_code Folder::MakeHeld(std::string_view name, unsigned, OpenFile &file, OpenFile &) const
{
    return OpenPath(Within(path_, name), GENERIC_READ | GENERIC_WRITE, CREATE_NEW, file,
                    FILE_SHARE_READ | FILE_SHARE_WRITE);
}

// Windows has no files without a name: every file is written under a temporary one.
std::error_code Folder::MakeUnnamed(unsigned, OpenFile &) const
{
    return std::make_error_code(std::errc::operation_not_supported);
}

std::error_code Folder::LinkUnnamed(const OpenFile &, std::string_view) const
{
    return std::make_error_code(std::errc::operation_not_supported);
}

std::error_code Folder::LinkInto(std::string_view name, const Folder &to, std::string_view newName) const
{
    if (Look(name).kind != Entry::Kind::Regular)
        return NotARegularFileError();
    return CreateHardLinkW(Within(to.path_, newName).c_str(), Within(path_, name).c_str(), nullptr) ? std::error_code{}
                                                                                                    : SystemError();
}

// Never copying: a move to another volume fails, as a rename would elsewhere.
std::error_code Folder::RenameInto(std::string_view name, const Folder &to, std::string_view newName,
                                   bool replace) const
{
    const DWORD flags = replace ? MOVEFILE_REPLACE_EXISTING : 0;
    return MoveFileExW(Within(path_, name).c_str(), Within(to.path_, newName).c_str(), flags) ? std::error_code{}
                                                                                              : SystemError();
}

// Links are not kept on Windows: a batch replaces only files there.
std::error_code Folder::ReadLink(std::string_view, std::string &) const
{
    return std::make_error_code(std::errc::operation_not_supported);
}

std::error_code Folder::MakeLink(std::string_view, std::string_view) const
{
    return std::make_error_code(std::errc::operation_not_supported);
}

std::error_code Folder::Remove(std::string_view name) const
{
    const fs::path path = Within(path_, name);
    const Entry entry = Look(name);
    if (entry.kind == Entry::Kind::Nothing)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    std::error_code error;
    // A reparse point goes itself; what it leads to stays.
    if (entry.kind == Entry::Kind::Directory)
        fs::remove_all(path, error);
    else
        fs::remove(path, error);
    return error;
}

// A folder is no file to delete, which the system answers.
std::error_code Folder::Unlink(std::string_view name) const
{
    return DeleteFileW(Within(path_, name).c_str()) ? std::error_code{} : SystemError();
}

// A held file cannot be deleted while its writer has it open.
std::error_code Folder::RemoveUnheld(std::string_view name) const
{
    if (Look(name).kind != Entry::Kind::Regular)
        return NotARegularFileError();
    return DeleteFileW(Within(path_, name).c_str()) ? std::error_code{} : SystemError();
}

// Windows writes a folder's names through by itself.
std::error_code Folder::Sync() const
{
    return {};
}

}  // namespace hoarvale::platform
