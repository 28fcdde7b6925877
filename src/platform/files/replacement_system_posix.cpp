// The system calls of a replacement file on Linux and other POSIX systems. Built everywhere but Windows.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/replacement_system.h"

namespace hoarvale::platform::replacement {

namespace fs = std::filesystem;

namespace {

// How many links a path may pass through, as the kernel allows.
constexpr int kMaxLinks = 40;

// The program's open file that a link leads to through /proc/PID/fd, where /dev/stdout, /dev/stderr and /dev/fd/N
// lead; none for a path that is no link or leads elsewhere.
std::optional<int> OwnDescriptorBehind(const fs::path &destination)
{
    fs::path hop = destination;
    for (int link = 0; link < kMaxLinks; ++link) {
        struct stat named {};
        if (lstat(hop.c_str(), &named) != 0 || !S_ISLNK(named.st_mode))
            return std::nullopt;
        // Asked each time: a forked child has a number of its own.
        const fs::path ownFolder = "/proc/" + std::to_string(getpid()) + "/fd";
        std::error_code error;
        const fs::path folder = fs::canonical(hop.has_parent_path() ? hop.parent_path() : fs::path("."), error);
        if (!error && folder == ownFolder) {
            const std::string number = hop.filename().string();
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
                return std::nullopt;
            return std::stoi(number);
        }
        const fs::path next = fs::read_symlink(hop, error);
        if (error)
            return std::nullopt;
        hop = next.is_absolute() ? next : hop.parent_path() / next;
    }
    return std::nullopt;
}

StandingFile StandingOf(const struct stat &existing)
{
    const FileIdentity identity(existing.st_dev, existing.st_ino);
    // The owner's write permission marks a protected file even for root, whom no permission stops.
    if (S_ISREG(existing.st_mode))
        return {StandingFile::Kind::Replaceable,
                identity,
                std::nullopt,
                true,
                (existing.st_mode & S_IWUSR) == 0,
                static_cast<unsigned>(existing.st_mode & 0777),
                static_cast<std::uintmax_t>(existing.st_size)};
    if (S_ISDIR(existing.st_mode))
        return {StandingFile::Kind::Folder, identity, std::nullopt, true};
    if (S_ISBLK(existing.st_mode))
        return {StandingFile::Kind::BlockDevice, identity, std::nullopt, true};
    return {StandingFile::Kind::WrittenInto, identity, std::nullopt, true};
}

}  // namespace

// A folder cannot be replaced, a block device is never written, a character device or pipe is written into.
StandingFile LookAtDestination(const fs::path &destination)
{
    struct stat existing {};
    // Most destinations are nothing, or anything but a link, which one look at the name itself settles.
    if (lstat(destination.c_str(), &existing) != 0) {
        if (errno == ENOENT)
            return {StandingFile::Kind::Nothing, std::nullopt, std::nullopt};
    } else if (!S_ISLNK(existing.st_mode)) {
        return StandingOf(existing);
    }
    if (stat(destination.c_str(), &existing) != 0)
        return {errno == ENOENT ? StandingFile::Kind::Nothing : StandingFile::Kind::Replaceable, std::nullopt,
                std::nullopt};
    StandingFile standing = StandingOf(existing);
    // Only a regular file behind such a link could be replaced by mistake; a device or pipe is written into anyway.
    if (standing.kind == StandingFile::Kind::Replaceable) {
        standing.descriptor = OwnDescriptorBehind(destination);
        if (standing.descriptor)
            standing.kind = StandingFile::Kind::WrittenInto;
    }
    return standing;
}

StandingFile LookAtOpenFile(int descriptor)
{
    struct stat existing {};
    if (fstat(descriptor, &existing) != 0)
        return {StandingFile::Kind::WrittenInto, std::nullopt, descriptor};
    StandingFile standing = StandingOf(existing);
    if (standing.kind != StandingFile::Kind::BlockDevice)
        standing.kind = StandingFile::Kind::WrittenInto;
    standing.descriptor = descriptor;
    return standing;
}

int DuplicateStraight(int descriptor)
{
    return fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

// The look taken at the start settles it for a new destination, which has no identity.
bool WasStanding(const fs::path &, const std::optional<FileIdentity> &identity, const fs::path &path)
{
    struct stat other {};
    return identity && stat(path.c_str(), &other) == 0 && FileIdentity(other.st_dev, other.st_ino) == *identity;
}

// Not waiting for a reader: a pipe nobody reads fails at once instead of hanging.
int OpenStraight(const fs::path &path)
{
    const int file = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0 || fcntl(file, F_SETFL, 0) == 0)
        return file;
    const int error = errno;
    close(file);
    errno = error;
    return -1;
}

int CreateExclusive(const fs::path &path, unsigned mode)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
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

std::int64_t WriteSome(int file, const std::uint8_t *data, std::size_t size)
{
    return write(file, data, size);
}

std::int64_t WriteSomeAt(int file, const std::uint8_t *data, std::size_t size, std::uintmax_t offset)
{
    return pwrite(file, data, size, static_cast<off_t>(offset));
}

std::int64_t ReadAt(int file, std::uint8_t *data, std::size_t size, std::uintmax_t offset)
{
    return pread(file, data, size, static_cast<off_t>(offset));
}

std::int64_t KernelCopy(int from, std::uintmax_t &offset, int to, std::uintmax_t count)
{
    auto at = static_cast<off_t>(offset);
    const ssize_t copied =
        copy_file_range(from, &at, to, nullptr, static_cast<std::size_t>(std::min<std::uintmax_t>(count, 1u << 30)), 0);
    if (copied > 0)
        offset += static_cast<std::uintmax_t>(copied);
    return copied;
}

bool SyncFile(int file)
{
    return fsync(file) == 0;
}

bool CloseFile(int file)
{
    return close(file) == 0;
}

// A file that replaces another keeps its permissions, as writing into the old one would have.
bool KeepPermissions(int file, const fs::path &destination)
{
    struct stat existing {};
    if (stat(destination.c_str(), &existing) != 0)
        return true;
    return fchmod(file, existing.st_mode & 0777) == 0;
}

bool SetPermissions(int file, unsigned permissions)
{
    return fchmod(file, static_cast<mode_t>(permissions)) == 0;
}

// The umask is read once, from where Linux tells it without changing it: the program never sets it.
std::optional<unsigned> CreatedPermissions(unsigned mode)
{
    static const std::optional<unsigned> mask = []() -> std::optional<unsigned> {
        std::FILE *status = std::fopen("/proc/self/status", "re");
        if (!status)
            return std::nullopt;
        std::optional<unsigned> found;
        char line[256];
        unsigned value = 0;
        while (!found && std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1)
                found = value & 0777;
        std::fclose(status);
        return found;
    }();
    if (!mask)
        return std::nullopt;
    return mode & 0777 & ~*mask;
}

bool MoveInPlace(const fs::path &from, const fs::path &to, bool)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

// A file system that cannot promise to replace nothing is trusted only where nothing stands at the new name when
// looked at just before; the names moved to are made by the caller, in a folder of its own.
bool MoveToFreeName(const fs::path &from, const fs::path &to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat standing {};
    if (lstat(to.c_str(), &standing) == 0) {
        errno = EEXIST;
        return false;
    }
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
// renamed or removed; a killed writer's lock goes with it, which is how a cleaner tells a leftover file. False when a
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

void HoldUnnamed(int file, int &lock)
{
    lock = fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (lock >= 0)
        flock(lock, LOCK_EX | LOCK_NB);
}

// Linking the handle itself takes a privilege that most processes lack, and fails without it as a missing file
// does; linking it through /proc takes none, but a lookup more. Which of them works is found once.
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

// Removes the file when it is a regular file that no writer holds, checking under the locks that the name still
// leads to the file locked. A writer may hold a whole-file lock or a record lock, which do not see each other on
// Linux, so both are taken; a record lock that sees every writer's takes a handle open for writing. Nothing but a
// regular file is ever opened.
void RemoveIfLeftover(const fs::path &path)
{
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    const int file = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return;
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    struct stat held {};
    if (fstat(file, &held) == 0 && S_ISREG(held.st_mode) && flock(file, LOCK_EX | LOCK_NB) == 0 &&
        fcntl(file, F_OFD_SETLK, &record) == 0 && lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        unlink(path.c_str());
    close(file);
}

}  // namespace hoarvale::platform::replacement
