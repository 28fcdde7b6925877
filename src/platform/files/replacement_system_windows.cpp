// The system calls of a replacement file on Windows. Built only there.
#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/files/folders.h"
#include "platform/files/replacement_system.h"

namespace hoarvale::platform::replacement {

namespace fs = std::filesystem;

namespace {

// The most one call reads or writes, within what the C runtime's unsigned counts take.
constexpr std::size_t kMaxAtOnce = 1u << 30;

bool Seek(int file, std::uintmax_t offset)
{
    return _lseeki64(file, static_cast<__int64>(offset), SEEK_SET) >= 0;
}

}  // namespace

// Windows writes no device or pipe through a replacement, so only a folder is told apart, and a file's read-only
// attribute.
StandingFile LookAtDestination(const fs::path &destination)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(destination.c_str(), GetFileExInfoStandard, &data))
        return {StandingFile::Kind::Replaceable, std::nullopt, std::nullopt};
    const DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {StandingFile::Kind::Folder, std::nullopt, std::nullopt, true};
    return {StandingFile::Kind::Replaceable,
            std::nullopt,
            std::nullopt,
            true,
            (attributes & FILE_ATTRIBUTE_READONLY) != 0,
            std::nullopt,
            (std::uintmax_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
}

// Windows tells nothing of an open file here; what it is takes the bytes as they come.
StandingFile LookAtOpenFile(int descriptor)
{
    return {StandingFile::Kind::WrittenInto, std::nullopt, descriptor};
}

// The handle writes bytes as they are: the C run-time would otherwise turn each line feed into CR LF.
int DuplicateStraight(int descriptor)
{
    const int file = _dup(descriptor);
    if (file >= 0)
        _setmode(file, _O_BINARY);
    return file;
}

// Windows gives no identity at the start, so the destination as it is now is compared.
bool WasStanding(const fs::path &destination, const std::optional<FileIdentity> &, const fs::path &path)
{
    return SameFile(destination, path);
}

// Never called: nothing at a destination is written straight into.
int OpenStraight(const fs::path &)
{
    errno = ENOTSUP;
    return -1;
}

int CreateExclusive(const fs::path &path, unsigned)
{
    int file = -1;
    _wsopen_s(&file, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
              _S_IREAD | _S_IWRITE);
    return file;
}

// Windows has no files without a name: every file is written under a temporary one, and none is ever linked.
int CreateUnnamed(const fs::path &, unsigned)
{
    errno = ENOTSUP;
    return -1;
}

std::int64_t WriteSome(int file, const std::uint8_t *data, std::size_t size)
{
    return _write(file, data, static_cast<unsigned>(std::min(size, kMaxAtOnce)));
}

std::int64_t WriteSomeAt(int file, const std::uint8_t *data, std::size_t size, std::uintmax_t offset)
{
    if (!Seek(file, offset))
        return -1;
    return WriteSome(file, data, size);
}

std::int64_t ReadAt(int file, std::uint8_t *data, std::size_t size, std::uintmax_t offset)
{
    if (!Seek(file, offset))
        return -1;
    return _read(file, data, static_cast<unsigned>(std::min(size, kMaxAtOnce)));
}

// Windows copies through the buffer.
std::int64_t KernelCopy(int, std::uintmax_t &, int, std::uintmax_t)
{
    errno = ENOSYS;
    return -1;
}

bool SyncFile(int file)
{
    return _commit(file) == 0;
}

bool CloseFile(int file)
{
    return _close(file) == 0;
}

bool KeepPermissions(int, const fs::path &)
{
    return true;
}

bool SetPermissions(int, unsigned)
{
    return true;
}

std::optional<unsigned> CreatedPermissions(unsigned)
{
    return std::nullopt;
}

bool MoveToFreeName(const fs::path &from, const fs::path &to)
{
    // Neither replacing nor copying: a move to another volume fails, as a rename would elsewhere.
    if (MoveFileExW(from.c_str(), to.c_str(), 0))
        return true;
    switch (GetLastError()) {
    case ERROR_NOT_SAME_DEVICE:
        errno = EXDEV;
        break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    default:
        errno = EACCES;
    }
    return false;
}

bool MoveInPlace(const fs::path &from, const fs::path &to, bool synced)
{
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (synced ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(from.c_str(), to.c_str(), flags))
        return true;
    errno = EACCES;
    return false;
}

void SyncFolder(const fs::path &) {}

// Windows deletes no file that a writer holds open, so the writer's open file is its hold.
bool HoldTemporary(int, int &)
{
    return true;
}

void HoldUnnamed(int, int &) {}

bool LinkUnnamed(int, const fs::path &)
{
    errno = EEXIST;
    return false;
}

void RemoveIfLeftover(const fs::path &path)
{
    std::error_code ignored;
    if (fs::is_regular_file(fs::symlink_status(path, ignored)))
        fs::remove(path, ignored);
}

}  // namespace hoarvale::platform::replacement
