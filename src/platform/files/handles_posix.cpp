// Files and folders through handles on Linux and other POSIX systems: the *at calls on an open folder.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/native_path.h"
#include "platform/files/handles.h"

namespace hoarvale::platform {

namespace fs = std::filesystem;

namespace {

std::error_code LastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

Entry EntryOf(const struct stat &status)
{
    Entry entry;
    entry.kind = S_ISREG(status.st_mode)   ? Entry::Kind::Regular
                 : S_ISLNK(status.st_mode) ? Entry::Kind::Link
                 : S_ISDIR(status.st_mode) ? Entry::Kind::Directory
                                           : Entry::Kind::Other;
    entry.identity = {status.st_dev, status.st_ino};
    entry.size = static_cast<std::uintmax_t>(status.st_size);
    entry.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    entry.permissions = static_cast<unsigned>(status.st_mode & 0777);
    entry.blockDevice = S_ISBLK(status.st_mode);
    // The program never changes its user, and this is asked of every file a run looks at.
    static const uid_t user = geteuid();
    entry.ownedByUser = status.st_uid == user;
    return entry;
}

// The name for the *at calls: a name of the folder's own, or else the empty name, which each of them refuses as
// missing, so that no path, "." or ".." reaches out of the folder.
std::string NameOf(std::string_view name)
{
    const bool own = name != "." && name != ".." && name.find('/') == std::string_view::npos;
    return own ? std::string(name) : std::string();
}

std::error_code Answer(int result)
{
    return result == 0 ? std::error_code{} : LastError();
}

Entry EntryOfHandle(int descriptor)
{
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return {};
    return EntryOf(status);
}

// Opens a regular file in the folder, never through a link (ELOOP) and never waiting on a device or pipe, which fail
// with NotARegularFileError.
std::error_code OpenRegular(int folder, std::string_view name, int flags, unsigned permissions, OpenFile &file)
{
    OpenFile opened(openat(folder, NameOf(name).c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                           static_cast<mode_t>(permissions)));
    if (!opened.IsOpen())
        return LastError();
    if (opened.Look().kind != Entry::Kind::Regular)
        return NotARegularFileError();
    file = std::move(opened);
    return {};
}

}  // namespace

std::error_code LookAt(const fs::path &path, Entry &entry)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return LastError();
    entry = EntryOf(status);
    return {};
}

std::error_code OpenFile::Duplicate(int descriptor, OpenFile &file)
{
    const int handle = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (handle < 0)
        return LastError();
    file = OpenFile(handle);
    return {};
}

// Opened without waiting, and made to wait for the device from then on.
std::error_code OpenFile::OpenDevice(const fs::path &path, OpenFile &file)
{
    OpenFile opened(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened.IsOpen() || fcntl(opened.descriptor_, F_SETFL, 0) != 0)
        return LastError();
    file = std::move(opened);
    return {};
}

OpenFile::~OpenFile()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

std::error_code OpenFile::Close()
{
    return Answer(close(std::exchange(descriptor_, -1)));
}

Entry OpenFile::Look() const
{
    return EntryOfHandle(descriptor_);
}

// Writes the whole text where the file stands or, given an offset, from there on.
std::error_code OpenFile::Write(std::string_view text, std::optional<std::uintmax_t> offset) const
{
    while (!text.empty()) {
        const ssize_t written = offset ? pwrite(descriptor_, text.data(), text.size(), static_cast<off_t>(*offset))
                                       : write(descriptor_, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
        text.remove_prefix(static_cast<std::size_t>(written));
        if (offset)
            *offset += static_cast<std::uintmax_t>(written);
    }
    return {};
}

std::error_code OpenFile::ReadAt(char *data, std::size_t size, std::uintmax_t offset, std::size_t &read) const
{
    for (;;) {
        const ssize_t count = pread(descriptor_, data, size, static_cast<off_t>(offset));
        if (count >= 0) {
            read = static_cast<std::size_t>(count);
            return {};
        }
        if (errno != EINTR)
            return LastError();
    }
}

std::error_code OpenFile::KernelCopyTo(const OpenFile &to, std::uintmax_t offset, std::uintmax_t count,
                                       std::size_t &copied) const
{
    auto from = static_cast<off_t>(offset);
    const auto most = static_cast<std::size_t>(std::min<std::uintmax_t>(count, 1u << 30));
    for (;;) {
        const ssize_t done = copy_file_range(descriptor_, &from, to.descriptor_, nullptr, most, 0);
        if (done >= 0) {
            copied = static_cast<std::size_t>(done);
            return {};
        }
        if (errno != EINTR)
            return LastError();
    }
}

std::error_code OpenFile::SetPermissions(unsigned permissions) const
{
    return Answer(fchmod(descriptor_, static_cast<mode_t>(permissions & 07777)));
}

std::error_code OpenFile::SetModified(std::int64_t nanoseconds) const
{
    const timespec times[2] = {{0, UTIME_OMIT}, {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000}};
    return Answer(futimens(descriptor_, times));
}

std::error_code OpenFile::Sync() const
{
    return Answer(fsync(descriptor_));
}

std::error_code OpenFile::Lock(bool wait) const
{
    while (flock(descriptor_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0)
        if (errno != EINTR)
            return LastError();
    return {};
}

// An exclusive lock through a second handle, which a cleaner's lock sees; a killed writer's lock goes with it, which
// is how a cleaner tells a leftover file.
std::error_code OpenFile::Hold(OpenFile &hold) const
{
    OpenFile second;
    if (Duplicate(descriptor_, second))
        return {};
    if (flock(second.descriptor_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return LastError();
    hold = std::move(second);
    return {};
}

Folder::~Folder()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

std::error_code Folder::Open(const fs::path &path, Folder &folder)
{
    const int handle = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return LastError();
    folder = Folder(handle, path);
    return {};
}

Entry Folder::Look() const
{
    return EntryOfHandle(descriptor_);
}

Entry Folder::Look(std::string_view name) const
{
    struct stat status {};
    if (fstatat(descriptor_, NameOf(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return EntryOf(status);
}

std::vector<std::string> Folder::Names(std::error_code &error) const
{
    std::vector<std::string> names;
    error.clear();
    // A handle of its own, which the listing closes.
    const int handle = openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = handle >= 0 ? fdopendir(handle) : nullptr;
    if (listing == nullptr) {
        error = LastError();
        if (handle >= 0)
            close(handle);
        return names;
    }
    errno = 0;
    while (const dirent *entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
        errno = 0;
    }
    if (errno != 0)
        error = LastError();
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

std::error_code Folder::OpenFolder(std::string_view name, Folder &folder) const
{
    const int handle = openat(descriptor_, NameOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return errno == ENOTDIR && Look(name).kind == Entry::Kind::Link
                   ? std::make_error_code(std::errc::too_many_symbolic_link_levels)
                   : LastError();
    folder = Folder(handle, path_ / PathOf(name));
    return {};
}

std::error_code Folder::MakeFolder(std::string_view name, unsigned permissions) const
{
    return Answer(mkdirat(descriptor_, NameOf(name).c_str(), static_cast<mode_t>(permissions)));
}

std::error_code Folder::OpenToRead(std::string_view name, OpenFile &file) const
{
    return OpenRegular(descriptor_, name, O_RDONLY, 0, file);
}

std::error_code Folder::OpenToWrite(std::string_view name, unsigned permissions, bool exclusive, OpenFile &file) const
{
    return OpenRegular(descriptor_, name, O_RDWR | O_CREAT | (exclusive ? O_EXCL : 0), permissions, file);
}

std::error_code Folder::MakeHeld(std::string_view name, unsigned permissions, OpenFile &file, OpenFile &hold) const
{
    OpenFile made;
    OpenFile held;
    if (const std::error_code error = OpenToWrite(name, permissions, true, made))
        return error;
    // A cleaner that took the file between its making and the hold removes it: another name is to be tried.
    struct stat status {};
    if (made.Hold(held) || fstat(made.Descriptor(), &status) != 0 || status.st_nlink == 0)
        return std::make_error_code(std::errc::file_exists);
    file = std::move(made);
    hold = std::move(held);
    return {};
}

// None without /proc either, through which a process without privileges links such a file.
std::error_code Folder::MakeUnnamed(unsigned permissions, OpenFile &file) const
{
    static const bool linkable = access("/proc/self/fd", X_OK) == 0;
    if (!linkable)
        return std::make_error_code(std::errc::operation_not_supported);
    OpenFile made(openat(descriptor_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, static_cast<mode_t>(permissions)));
    if (!made.IsOpen())
        return LastError();
    file = std::move(made);
    return {};
}

// Linking the handle itself takes a privilege that most processes lack, and fails without it as a missing file
// does; linking it through /proc takes none, but a lookup more. Which of them works is found once.
std::error_code Folder::LinkUnnamed(const OpenFile &file, std::string_view name) const
{
    static std::atomic<bool> byHandle = true;
    const std::string own = NameOf(name);
    // Else the refusal of the empty name would read as the want of the privilege.
    if (own.empty())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    if (byHandle) {
        if (linkat(file.Descriptor(), "", descriptor_, own.c_str(), AT_EMPTY_PATH) == 0)
            return {};
        if (errno != ENOENT && errno != EPERM)
            return LastError();
        byHandle = false;
    }
    const std::string handle = "/proc/self/fd/" + std::to_string(file.Descriptor());
    return Answer(linkat(AT_FDCWD, handle.c_str(), descriptor_, own.c_str(), AT_SYMLINK_FOLLOW));
}

std::error_code Folder::LinkInto(std::string_view name, const Folder &to, std::string_view newName) const
{
    return Answer(linkat(descriptor_, NameOf(name).c_str(), to.descriptor_, NameOf(newName).c_str(), 0));
}

// A file system that cannot promise to replace nothing is trusted only where nothing stands at the new name when
// looked at just before; the names moved to are the caller's own.
std::error_code Folder::RenameInto(std::string_view name, const Folder &to, std::string_view newName,
                                   bool replace) const
{
    const std::string from = NameOf(name);
    const std::string into = NameOf(newName);
    if (replace)
        return Answer(renameat(descriptor_, from.c_str(), to.descriptor_, into.c_str()));
    if (renameat2(descriptor_, from.c_str(), to.descriptor_, into.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return LastError();
    if (to.Look(newName).kind != Entry::Kind::Nothing)
        return std::make_error_code(std::errc::file_exists);
    return Answer(renameat(descriptor_, from.c_str(), to.descriptor_, into.c_str()));
}

std::error_code Folder::ReadLink(std::string_view name, std::string &target) const
{
    std::string buffer(4096, '\0');
    const ssize_t length = readlinkat(descriptor_, NameOf(name).c_str(), buffer.data(), buffer.size());
    if (length < 0)
        return LastError();
    if (static_cast<std::size_t>(length) == buffer.size())
        return std::make_error_code(std::errc::filename_too_long);
    buffer.resize(static_cast<std::size_t>(length));
    target = std::move(buffer);
    return {};
}

std::error_code Folder::MakeLink(std::string_view target, std::string_view name) const
{
    return Answer(symlinkat(std::string(target).c_str(), descriptor_, NameOf(name).c_str()));
}

std::error_code Folder::Unlink(std::string_view name) const
{
    return Answer(unlinkat(descriptor_, NameOf(name).c_str(), 0));
}

std::error_code Folder::Remove(std::string_view name) const
{
    const std::string own = NameOf(name);
    if (unlinkat(descriptor_, own.c_str(), 0) == 0)
        return {};
    if (errno != EISDIR && errno != EPERM)
        return LastError();
    Folder inside;
    if (const std::error_code error = OpenFolder(name, inside))
        return error;
    std::error_code error;
    for (const std::string &entry : inside.Names(error))
        if (const std::error_code failed = inside.Remove(entry))
            return failed;
    if (error)
        return error;
    return Answer(unlinkat(descriptor_, own.c_str(), AT_REMOVEDIR));
}

// A writer may hold a whole-file lock or a record lock, which do not see each other on Linux, so both are taken; a
// record lock that sees every writer's takes a handle open for writing. Nothing but a regular file is ever opened,
// and the name is checked under the locks to still lead to the file locked.
std::error_code Folder::RemoveUnheld(std::string_view name) const
{
    if (Look(name).kind != Entry::Kind::Regular)
        return NotARegularFileError();
    OpenFile file;
    if (const std::error_code error = OpenRegular(descriptor_, name, O_RDWR, 0, file))
        return error;
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    const Entry held = file.Look();
    if (flock(file.Descriptor(), LOCK_EX | LOCK_NB) != 0 || fcntl(file.Descriptor(), F_OFD_SETLK, &record) != 0)
        return LastError();
    if (Look(name).identity != held.identity)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    return Answer(unlinkat(descriptor_, NameOf(name).c_str(), 0));
}

std::error_code Folder::Sync() const
{
    return Answer(fsync(descriptor_));
}

}  // namespace hoarvale::platform
