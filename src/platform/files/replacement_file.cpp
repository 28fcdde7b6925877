#include "platform/files/replacement_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/files/folders.h"

#ifdef _WIN32
#include <io.h>
#include <share.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kRandomLetters = 6;
// Leaves room for the mark and the random letters within a file name's usual limit of 255 bytes.
constexpr std::size_t kNameKept = 240;

// Temporary files are hidden, and named after their destination so that a later writer can find those left over.
std::string TemporaryPrefix(const fs::path &destination)
{
    return "." + destination.filename().string().substr(0, kNameKept) + std::string(kTemporaryMark);
}

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Whether the name ends in the random letters of a temporary file.
bool EndsInRandomLetters(std::string_view name)
{
    return name.size() >= kRandomLetters &&
           name.substr(name.size() - kRandomLetters).find_first_not_of(kLetters) == std::string_view::npos;
}

// The destination's name (as far as it is kept) in the name of a temporary file, ".NAME.tmp-XXXXXX"; none for
// another name.
std::optional<std::string_view> DestinationOfTemporary(std::string_view name)
{
    const std::size_t marks = 1 + kTemporaryMark.size() + kRandomLetters;
    if (name.size() <= marks || name.size() > marks + kNameKept || !name.starts_with('.') ||
        !EndsInRandomLetters(name) ||
        name.substr(name.size() - kRandomLetters - kTemporaryMark.size(), kTemporaryMark.size()) != kTemporaryMark)
        return std::nullopt;
    return name.substr(1, name.size() - marks);
}

enum class ReplacementFault { BlockDevice = 1, SourceEnded };

class ReplacementCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "replacement file"; }
    std::string message(int fault) const override
    {
        return static_cast<ReplacementFault>(fault) == ReplacementFault::BlockDevice
                   ? "a block device is never written"
                   : "the source file was cut short while it was copied";
    }
};

std::error_code ReplacementError(ReplacementFault fault)
{
    static const ReplacementCategory category;
    return {static_cast<int>(fault), category};
}

// The block of the copy through this process, where the kernel cannot copy.
constexpr std::size_t kCopyBlockBytes = 256 * 1024;

// The letters only keep writers apart, and a taken name is tried again, so one seed from the system per thread will
// do: opening the system's source of randomness for every file cost more than writing the file.
std::string RandomLetters()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string letters;
    for (std::size_t i = 0; i < kRandomLetters; ++i)
        letters += kLetters[pick(generator)];
    return letters;
}

#ifdef _WIN32

int CreateExclusive(const fs::path &path, unsigned)
{
    int file = -1;
    _wsopen_s(&file, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
              _S_IREAD | _S_IWRITE);
    return file;
}

long WriteSome(int file, const std::uint8_t *data, std::size_t size)
{
    return _write(file, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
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

long ReadAt(int file, std::uint8_t *data, std::size_t size, std::uintmax_t offset)
{
    if (_lseeki64(file, static_cast<__int64>(offset), SEEK_SET) < 0)
        return -1;
    return _read(file, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}

long WriteSomeAt(int file, const std::uint8_t *data, std::size_t size, std::uintmax_t offset)
{
    if (_lseeki64(file, static_cast<__int64>(offset), SEEK_SET) < 0)
        return -1;
    return WriteSome(file, data, size);
}

// Windows copies through the buffer.
long KernelCopy(int, std::uintmax_t &, int, std::uintmax_t)
{
    errno = ENOSYS;
    return -1;
}

// Windows has no files without a name: every file is written under a temporary one, and none is ever linked.
void HoldUnnamed(int, int &) {}

bool LinkUnnamed(int, const fs::path &)
{
    errno = EEXIST;
    return false;
}

void RemoveIfStale(const fs::path &path)
{
    std::error_code ignored;
    if (fs::is_regular_file(fs::symlink_status(path, ignored)))
        fs::remove(path, ignored);
}

#else

int CreateExclusive(const fs::path &path, unsigned mode)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

ssize_t WriteSome(int file, const std::uint8_t *data, std::size_t size)
{
    return write(file, data, size);
}

bool SyncFile(int file)
{
    return fsync(file) == 0;
}

bool CloseFile(int file)
{
    return close(file) == 0;
}

// Reads from the offset on; -1 with errno, or 0 where the file ends.
ssize_t ReadAt(int file, std::uint8_t *data, std::size_t size, std::uintmax_t offset)
{
    return pread(file, data, size, static_cast<off_t>(offset));
}

ssize_t WriteSomeAt(int file, const std::uint8_t *data, std::size_t size, std::uintmax_t offset)
{
    return pwrite(file, data, size, static_cast<off_t>(offset));
}

// Copies within the kernel, from the offset on, which moves on with what was copied. -1 with errno where the kernel
// cannot copy between these two files; 0 where the source ends.
ssize_t KernelCopy(int from, std::uintmax_t &offset, int to, std::uintmax_t count)
{
    auto at = static_cast<off_t>(offset);
    const ssize_t copied =
        copy_file_range(from, &at, to, nullptr, static_cast<std::size_t>(std::min<std::uintmax_t>(count, 1u << 30)), 0);
    if (copied > 0)
        offset += static_cast<std::uintmax_t>(copied);
    return copied;
}

// A file that replaces another keeps its permissions, as writing into the old one would have.
bool KeepPermissions(int file, const fs::path &destination)
{
    struct stat existing {};
    if (stat(destination.c_str(), &existing) != 0)
        return true;
    return fchmod(file, existing.st_mode & 0777) == 0;
}

bool MoveInPlace(const fs::path &from, const fs::path &to, bool)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

// The rename itself lasts only once the folder is flushed too.
void SyncFolder(const fs::path &folder)
{
    const int handle = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        fsync(handle);
        close(handle);
    }
}

// A running writer holds an exclusive lock on its temporary file through a second handle, kept until the file is
// renamed or removed; a killed writer's lock goes with it, which is how a cleaner tells a stale file. False when a
// cleaner took the file between its creation and the lock: that file is the cleaner's to remove.
bool HoldTemporary(int file, int &lock)
{
    lock = fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (lock < 0)
        return true;
    // Where the filesystem has no locks, cleaners cannot take one either and leave every file alone.
    if (flock(lock, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    struct stat status {};
    return fstat(file, &status) == 0 && status.st_nlink > 0;
}

// A new destination's bytes go to a file without a name, which is linked under the destination's name once
// complete: the kernel removes it however the writer ends, and no temporary name is made and renamed. None where the
// filesystem has no such files, or without /proc, through which such a file is linked by a process without
// privileges.
int CreateUnnamed(const fs::path &folder, unsigned mode)
{
    static const bool linkable = access("/proc/self/fd", X_OK) == 0;
    if (!linkable)
        return -1;
    return open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, static_cast<mode_t>(mode));
}

void HoldUnnamed(int file, int &lock)
{
    lock = fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (lock >= 0)
        flock(lock, LOCK_EX | LOCK_NB);
}

// Gives the unnamed file a name; fails with EEXIST when the name is taken. Linking the handle itself takes a
// privilege that most processes lack, and fails without it as a missing file does; linking it through /proc takes
// none, but a lookup more. Which of them works is found once.
bool LinkUnnamed(int file, const fs::path &name)
{
    static std::atomic<bool> byHandle = true;
    if (byHandle) {
        if (linkat(file, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != ENOENT && errno != EPERM)
            return false;
        byHandle = false;
    }
    const std::string handle = "/proc/self/fd/" + std::to_string(file);
    return linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Removes the file when it is a regular file that no writer holds, checking under the lock that the name still
// leads to the file locked.
void RemoveIfStale(const fs::path &path)
{
    const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return;
    struct stat held {};
    struct stat named {};
    if (fstat(file, &held) == 0 && S_ISREG(held.st_mode) && flock(file, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        unlink(path.c_str());
    close(file);
}

#endif

}  // namespace

ReplacementFile::ReplacementFile(fs::path destination, unsigned newFileMode) : destination_(std::move(destination))
{
#ifdef _WIN32
    std::error_code ignored;
    if (fs::is_directory(destination_, ignored)) {
        Fail(EISDIR);
        return;
    }
#else
    // One look at what stands there now: a folder cannot be replaced, a block device is never written, a character
    // device or pipe is written into.
    struct stat existing {};
    const bool exists = stat(destination_.c_str(), &existing) == 0;
    if (exists)
        replaced_.emplace(existing.st_dev, existing.st_ino);
    if (exists && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) {
            Fail(EISDIR);
            return;
        }
        if (S_ISBLK(existing.st_mode)) {
            Fail(BlockDeviceError());
            return;
        }
        // Not waiting for a reader: a pipe nobody reads fails at once instead of hanging.
        file_ = open(destination_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (file_ < 0 || fcntl(file_, F_SETFL, 0) != 0)
            Fail(errno);
        return;
    }
    if (!exists && errno == ENOENT) {
        file_ = CreateUnnamed(destination_.parent_path(), newFileMode);
        unnamed_ = file_ >= 0;
        if (unnamed_)
            return;
    }
#endif
    const std::string prefix = TemporaryPrefix(destination_);
    for (int attempt = 0; attempt < 100 && file_ < 0; ++attempt) {
        temporary_ = destination_.parent_path() / (prefix + RandomLetters());
        file_ = CreateExclusive(temporary_, newFileMode);
        if (file_ < 0 && errno != EEXIST) {
            Fail(errno);
            break;
        }
        if (file_ >= 0 && !HoldTemporary(file_, lock_)) {
            // A cleaner took the new file for a stale one; it removes it, and another name is tried.
            CloseFile(file_);
            CloseFile(lock_);
            file_ = lock_ = -1;
            temporary_.clear();
        }
    }
    if (file_ < 0 && !error_)
        Fail(EEXIST);
}

ReplacementFile::~ReplacementFile()
{
    Discard();
}

bool ReplacementFile::Replaces(const fs::path &path) const
{
#ifdef _WIN32
    return SameFile(destination_, path);
#else
    struct stat other {};
    return replaced_ && stat(path.c_str(), &other) == 0 &&
           std::pair<std::uintmax_t, std::uintmax_t>(other.st_dev, other.st_ino) == *replaced_;
#endif
}

bool ReplacementFile::Write(std::span<const std::uint8_t> bytes)
{
    begun_ = true;
    return Put(bytes, std::nullopt);
}

bool ReplacementFile::Write(std::string_view text)
{
    return Write(std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

bool ReplacementFile::WriteFrom(std::FILE *source, std::uintmax_t offset, std::uintmax_t count)
{
    begun_ = true;
    const int from = fileno(source);
    // The kernel copies until it says it cannot; what it copied stays, and the buffer goes on from there.
    bool kernel = true;
    std::vector<std::uint8_t> block;
    while (!error_ && count > 0) {
        if (kernel) {
            const auto copied = KernelCopy(from, offset, file_, count);
            if (copied > 0) {
                count -= static_cast<std::uintmax_t>(copied);
                continue;
            }
            if (copied == 0)
                return Fail(SourceEndedError());
            if (errno == EINTR)
                continue;
            kernel = false;
        }
        block.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(count, kCopyBlockBytes)));
        const auto read = ReadAt(from, block.data(), block.size(), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return Fail(errno);
        if (read == 0)
            return Fail(SourceEndedError());
        if (!Write(std::span(block.data(), static_cast<std::size_t>(read))))
            return false;
        offset += static_cast<std::uintmax_t>(read);
        count -= static_cast<std::uintmax_t>(read);
    }
    return !error_;
}

bool ReplacementFile::WriteWithFront(std::span<const std::uint8_t> front, std::FILE *source, std::uintmax_t size)
{
    if (front.size() > size)
        return Fail(EINVAL);
    // The kernel copies a whole file in less time than it takes a page from this process and copies the rest after
    // it, so a file being made takes the whole source and then the front over it. A device or pipe written straight
    // into takes its bytes in order only.
    const bool beingMade = unnamed_ || !temporary_.empty();
    if (beingMade && !begun_)
        return WriteFrom(source, 0, size) && Put(front, 0);
    return Write(front) && WriteFrom(source, front.size(), size - front.size());
}

bool ReplacementFile::Put(std::span<const std::uint8_t> bytes, std::optional<std::uintmax_t> offset)
{
    while (!error_ && !bytes.empty()) {
        const auto count = offset ? WriteSomeAt(file_, bytes.data(), bytes.size(), *offset)
                                  : WriteSome(file_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Fail(count < 0 ? errno : ENOSPC);
        bytes = bytes.subspan(static_cast<std::size_t>(count));
        if (offset)
            *offset += static_cast<std::uintmax_t>(count);
    }
    return !error_;
}

bool ReplacementFile::Commit(Durability durability)
{
    const bool synced = durability == Durability::Synced;
    if (error_)
        return false;
    if (unnamed_) {
        if (synced && !SyncFile(file_))
            return Fail(errno);
        if (LinkUnnamed(file_, destination_)) {
            unnamed_ = false;
            Discard();
            if (synced)
                SyncFolder(destination_.parent_path());
            return true;
        }
        // A destination made since the start is replaced, as it would have been: the file gets a temporary name
        // and takes the destination's place as any other.
        if (errno != EEXIST || !NameUnnamed())
            return Fail(errno);
    }
    if ((!temporary_.empty() && !KeepPermissions(file_, destination_)) ||
        (synced && !temporary_.empty() && !SyncFile(file_)))
        return Fail(errno);
    const int file = file_;
    file_ = -1;
    if (!CloseFile(file) || (!temporary_.empty() && !MoveInPlace(temporary_, destination_, synced)))
        return Fail(errno);
    temporary_.clear();
    Discard();
    if (synced)
        SyncFolder(destination_.parent_path());
    return true;
}

bool ReplacementFile::NameUnnamed()
{
    // Locked while it has no name yet, so that no cleaner can take it for a stale file once it has one.
    HoldUnnamed(file_, lock_);
    const std::string prefix = TemporaryPrefix(destination_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = destination_.parent_path() / (prefix + RandomLetters());
        if (LinkUnnamed(file_, temporary_)) {
            unnamed_ = false;
            return true;
        }
        temporary_.clear();
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool ReplacementFile::Fail(int error)
{
    return Fail(std::error_code(error != 0 ? error : EIO, std::generic_category()));
}

bool ReplacementFile::Fail(std::error_code error)
{
    if (!error_)
        error_ = error;
    Discard();
    return false;
}

void ReplacementFile::Discard()
{
    if (file_ >= 0)
        CloseFile(file_);
    file_ = -1;
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
    // The lock goes last, once the file is renamed or removed.
    if (lock_ >= 0)
        CloseFile(lock_);
    lock_ = -1;
}

std::error_code BlockDeviceError()
{
    return ReplacementError(ReplacementFault::BlockDevice);
}

std::error_code SourceEndedError()
{
    return ReplacementError(ReplacementFault::SourceEnded);
}

std::error_code ReplaceFileContents(const fs::path &destination, std::string_view text,
                                    ReplacementFile::Durability durability, unsigned newFileMode)
{
    ReplacementFile file(destination, newFileMode);
    if (file.Write(text))
        file.Commit(durability);
    return file.Error();
}

void RemoveLeftoverReplacements(const fs::path &destination)
{
    const std::string kept = destination.filename().string().substr(0, kNameKept);
    RemoveStaleReplacements(destination.parent_path(), [&kept](std::string_view name) { return name == kept; });
}

void RemoveStaleReplacements(const fs::path &folder, const std::function<bool(std::string_view name)> &chosen)
{
    std::error_code error;
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const std::optional<std::string_view> destination = DestinationOfTemporary(name);
        if (destination && chosen(*destination))
            RemoveIfStale(entry->path());
    }
}

}  // namespace hoarvale::platform
