// Files and folders through handles on Linux and other POSIX systems: the *at calls on an open folder.
#include <algorithm>
#include <cerrno>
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
    entry.ownedByUser = status.st_uid == geteuid();
    return entry;
}

// A name of the folder itself: never a path, never "." or "..".
bool IsOwnName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string NameOf(std::string_view name)
{
    return std::string(name);
}

}  // namespace

OpenFile::~OpenFile()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

Entry OpenFile::Look() const
{
    struct stat status {};
    if (fstat(descriptor_, &status) != 0)
        return {};
    return EntryOf(status);
}

std::error_code OpenFile::Append(std::string_view text) const
{
    while (!text.empty()) {
        const ssize_t written = write(descriptor_, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code OpenFile::ReadAll(std::string &text, std::uintmax_t maxBytes) const
{
    text.clear();
    char block[16384];
    for (off_t offset = 0;;) {
        const ssize_t read = pread(descriptor_, block, sizeof block, offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return LastError();
        if (read == 0)
            return {};
        text.append(block, static_cast<std::size_t>(read));
        if (text.size() > maxBytes)
            return std::make_error_code(std::errc::file_too_large);
        offset += read;
    }
}

std::error_code OpenFile::CopyTo(const OpenFile &to) const
{
    off_t from = 0;
    bool kernel = true;
    char block[65536];
    for (;;) {
        ssize_t copied = -1;
        if (kernel) {
            copied = copy_file_range(descriptor_, &from, to.descriptor_, nullptr, 1u << 30, 0);
            if (copied < 0 && errno != EINTR) {
                // Not between these files: the buffer goes on from where the kernel stopped.
                if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                    return LastError();
                kernel = false;
            }
        }
        if (!kernel) {
            copied = pread(descriptor_, block, sizeof block, from);
            if (copied > 0) {
                if (const std::error_code error = to.Append(std::string_view(block, static_cast<std::size_t>(copied))))
                    return error;
                from += copied;
            }
        }
        if (copied == 0)
            return {};
        if (copied < 0 && errno != EINTR)
            return LastError();
    }
}

std::error_code OpenFile::SetPermissions(unsigned permissions) const
{
    return fchmod(descriptor_, static_cast<mode_t>(permissions & 07777)) == 0 ? std::error_code{} : LastError();
}

std::error_code OpenFile::SetModified(std::int64_t nanoseconds) const
{
    const timespec times[2] = {{0, UTIME_OMIT}, {nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000}};
    return futimens(descriptor_, times) == 0 ? std::error_code{} : LastError();
}

std::error_code OpenFile::Sync() const
{
    return fsync(descriptor_) == 0 ? std::error_code{} : LastError();
}

std::error_code OpenFile::Lock(bool wait) const
{
    while (flock(descriptor_, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0)
        if (errno != EINTR)
            return LastError();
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
    folder = Folder();
    folder.descriptor_ = handle;
    folder.path_ = path;
    return {};
}

bool Folder::IsOpen() const
{
    return descriptor_ >= 0;
}

Entry Folder::Look() const
{
    struct stat status {};
    if (fstat(descriptor_, &status) != 0)
        return {};
    return EntryOf(status);
}

Entry Folder::Look(std::string_view name) const
{
    struct stat status {};
    if (!IsOwnName(name) || fstatat(descriptor_, NameOf(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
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
    if (!IsOwnName(name))
        return std::make_error_code(std::errc::invalid_argument);
    const int handle = openat(descriptor_, NameOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return errno == ENOTDIR && Look(name).kind == Entry::Kind::Link
                   ? std::make_error_code(std::errc::too_many_symbolic_link_levels)
                   : LastError();
    folder = Folder();
    folder.descriptor_ = handle;
    folder.path_ = path_ / PathOf(name);
    return {};
}

std::error_code Folder::MakeFolder(std::string_view name, unsigned permissions) const
{
    if (!IsOwnName(name))
        return std::make_error_code(std::errc::invalid_argument);
    return mkdirat(descriptor_, NameOf(name).c_str(), static_cast<mode_t>(permissions)) == 0 ? std::error_code{}
                                                                                             : LastError();
}

std::error_code Folder::OpenToRead(std::string_view name, OpenFile &file) const
{
    if (!IsOwnName(name))
        return std::make_error_code(std::errc::invalid_argument);
    const int handle =
        openat(descriptor_, NameOf(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return LastError();
    OpenFile opened(handle);
    if (opened.Look().kind != Entry::Kind::Regular)
        return NotARegularFileError();
    file = std::move(opened);
    return {};
}

std::error_code Folder::OpenToWrite(std::string_view name, unsigned permissions, bool exclusive, OpenFile &file) const
{
    if (!IsOwnName(name))
        return std::make_error_code(std::errc::invalid_argument);
    const int handle =
        openat(descriptor_, NameOf(name).c_str(),
               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (exclusive ? O_EXCL : 0),
               static_cast<mode_t>(permissions));
    if (handle < 0)
        return LastError();
    OpenFile opened(handle);
    if (opened.Look().kind != Entry::Kind::Regular)
        return NotARegularFileError();
    file = std::move(opened);
    return {};
}

std::error_code Folder::LinkInto(std::string_view name, const Folder &to, std::string_view newName) const
{
    if (!IsOwnName(name) || !IsOwnName(newName))
        return std::make_error_code(std::errc::invalid_argument);
    return linkat(descriptor_, NameOf(name).c_str(), to.descriptor_, NameOf(newName).c_str(), 0) == 0
               ? std::error_code{}
               : LastError();
}

std::error_code Folder::RenameInto(std::string_view name, const Folder &to, std::string_view newName) const
{
    if (!IsOwnName(name) || !IsOwnName(newName))
        return std::make_error_code(std::errc::invalid_argument);
    return renameat(descriptor_, NameOf(name).c_str(), to.descriptor_, NameOf(newName).c_str()) == 0 ? std::error_code{}
                                                                                                     : LastError();
}

std::error_code Folder::ReadLink(std::string_view name, std::string &target) const
{
    if (!IsOwnName(name))
        return std::make_error_code(std::errc::invalid_argument);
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
    if (!IsOwnName(name))
        return std::make_error_code(std::errc::invalid_argument);
    return symlinkat(std::string(target).c_str(), descriptor_, NameOf(name).c_str()) == 0 ? std::error_code{}
                                                                                          : LastError();
}

std::error_code Folder::Remove(std::string_view name) const
{
    if (!IsOwnName(name))
        return std::make_error_code(std::errc::invalid_argument);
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
    return unlinkat(descriptor_, own.c_str(), AT_REMOVEDIR) == 0 ? std::error_code{} : LastError();
}

}  // namespace hoarvale::platform
