#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/files/input_file.h"

// Files and folders reached through handles, for places another user may change: a folder is opened once and
// everything in it is done through that handle, by name, never through a path looked up again, and no link is
// followed. Every call answers with the system's error, never through errno read later. A name that is not one of
// the folder's own (empty, ".", "..", or a path) names nothing there: no_such_file_or_directory.
namespace hoarvale::platform {

// What stands under a name, looked at without following a link.
struct Entry {
    enum class Kind { Nothing, Regular, Link, Directory, Other };
    Kind kind = Kind::Nothing;
    FileIdentity identity{};
    std::uintmax_t size = 0;
    // The modification time in nanoseconds since the epoch.
    std::int64_t modified = 0;
    // The rwx bits; on Windows 0600 for a file (0400 for a read-only one), 0700 for a folder.
    unsigned permissions = 0;
    // Among Other: a block device, a disk or partition that is never written as if it were a file.
    bool blockDevice = false;
    // Owned by the user the program runs as (on Windows always).
    bool ownedByUser = true;

    // Owned by the user, and no one else may write it.
    bool IsPrivate() const { return ownedByUser && (permissions & 022) == 0; }
};

// An open file; closed when the object goes.
class OpenFile {
public:
    OpenFile() = default;
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile();
    OpenFile(OpenFile &&other) noexcept;
    OpenFile &operator=(OpenFile &&other) noexcept;
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    // A handle of its own on a file the program holds open, such as its standard output, written in bytes as they are.
    static std::error_code Duplicate(int descriptor, OpenFile &file);
    // Opens the device or pipe the path leads to, to write into, never waiting for a reader: a pipe that nobody reads
    // fails at once (ENXIO). Windows writes into none.
    static std::error_code OpenDevice(const std::filesystem::path &path, OpenFile &file);

    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    // Gives up the descriptor without closing it, to whoever it was taken from.
    int Release() { return std::exchange(descriptor_, -1); }
    Entry Look() const;
    // Closes the file now, with what the system says of the bytes still on their way.
    std::error_code Close();

    // Appends the whole text.
    std::error_code Append(std::string_view text) const { return Write(text, std::nullopt); }
    // Writes the whole text from the offset on, over what is there.
    std::error_code WriteAt(std::string_view text, std::uintmax_t offset) const { return Write(text, offset); }
    // Reads at most `size` bytes from the offset on; `read` is 0 where the file ends.
    std::error_code ReadAt(char *data, std::size_t size, std::uintmax_t offset, std::size_t &read) const;
    // Reads the whole file from its start, up to maxBytes.
    std::error_code ReadAll(std::string &text, std::uintmax_t maxBytes) const;
    // Writes this file's bytes from the offset on into `to`, where it stands: `count` of them, failing with
    // SourceEndedError where the file ends before, or with no count all there are. By the kernel where it can, without
    // the bytes passing through this process and sharing blocks where the file system allows; else through a buffer.
    std::error_code CopyTo(const OpenFile &to, std::uintmax_t offset = 0,
                           std::optional<std::uintmax_t> count = std::nullopt) const;
    std::error_code SetPermissions(unsigned permissions) const;
    std::error_code SetModified(std::int64_t nanoseconds) const;
    std::error_code Sync() const;
    // An exclusive lock on the whole file, held until it is closed; with `wait` false, EWOULDBLOCK when another
    // holder has it.
    std::error_code Lock(bool wait) const;
    // Holds the file against cleaners (Folder::RemoveUnheld) through `hold`, a handle of its own that keeps the hold
    // once this one is closed, until it goes itself; EWOULDBLOCK when a cleaner holds the file. Where the file system
    // has no locks, cleaners take none either and leave every file alone. On Windows a file made by MakeHeld is held
    // while it is open, and `hold` stays empty.
    std::error_code Hold(OpenFile &hold) const;

private:
    std::error_code Write(std::string_view text, std::optional<std::uintmax_t> offset) const;
    // Copies within the kernel from the offset on, at most `count` bytes; an error where it cannot between these two.
    std::error_code KernelCopyTo(const OpenFile &to, std::uintmax_t offset, std::uintmax_t count,
                                 std::size_t &copied) const;

    int descriptor_ = -1;
};

// An open folder.
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // Opens the folder the path names, following links as any program does: a folder the user names.
    static std::error_code Open(const std::filesystem::path &path, Folder &folder);
    // Opens the folder one component at a time from the root, failing with ELOOP where a component is a link.
    static std::error_code OpenWithoutLinks(const std::filesystem::path &absolute, Folder &folder);

    bool IsOpen() const { return descriptor_ >= 0; }
    // The path it was opened by, for messages.
    const std::filesystem::path &Path() const { return path_; }
    Entry Look() const;
    Entry Look(std::string_view name) const;
    std::vector<std::string> Names(std::error_code &error) const;

    // Opens the subfolder, never through a link (ELOOP).
    std::error_code OpenFolder(std::string_view name, Folder &folder) const;
    // Makes the subfolder; EEXIST when anything stands there.
    std::error_code MakeFolder(std::string_view name, unsigned permissions) const;
    // Opens a regular file to read, never a link (ELOOP), and never waiting on a device or pipe, which fail with
    // NotARegularFileError.
    std::error_code OpenToRead(std::string_view name, OpenFile &file) const;
    // Opens a regular file to read and write, made with the permissions when missing and, with `exclusive`, failing
    // with EEXIST when anything stands there already.
    std::error_code OpenToWrite(std::string_view name, unsigned permissions, bool exclusive, OpenFile &file) const;

    // Makes a new file to write, held against cleaners as OpenFile::Hold tells; EEXIST when anything stands there, or
    // when a cleaner took the file for a leftover one before it was held.
    std::error_code MakeHeld(std::string_view name, unsigned permissions, OpenFile &file, OpenFile &hold) const;
    // Makes a file without a name in the folder, which the system removes with its last handle unless LinkUnnamed
    // names it; operation_not_supported where the system or the file system has none such.
    std::error_code MakeUnnamed(unsigned permissions, OpenFile &file) const;
    // Gives a file made by MakeUnnamed a name; EEXIST when the name is taken.
    std::error_code LinkUnnamed(const OpenFile &file, std::string_view name) const;

    // A hard link of the entry, a link itself as a link, under a free name of the other folder.
    std::error_code LinkInto(std::string_view name, const Folder &to, std::string_view newName) const;
    // Renames the entry into the other folder, replacing what stands there; EXDEV across file systems. Without
    // `replace` only to a name where nothing stands: EEXIST when anything does, even a link that leads nowhere.
    std::error_code RenameInto(std::string_view name, const Folder &to, std::string_view newName,
                               bool replace = true) const;
    std::error_code ReadLink(std::string_view name, std::string &target) const;
    std::error_code MakeLink(std::string_view target, std::string_view name) const;
    // Removes the entry, a link itself; a folder with all it holds, never following a link inside.
    std::error_code Remove(std::string_view name) const;
    // Removes a file, or a link itself, never a folder.
    std::error_code Unlink(std::string_view name) const;
    // Removes a regular file that no writer holds (OpenFile::Hold); EWOULDBLOCK when one does.
    std::error_code RemoveUnheld(std::string_view name) const;
    // Flushes the folder, so that a new name or a rename in it lasts.
    std::error_code Sync() const;

private:
    Folder(int descriptor, std::filesystem::path path) : descriptor_(descriptor), path_(std::move(path)) {}

    // A handle on POSIX systems; on Windows, which has no calls relative to a folder, the checked path.
    int descriptor_ = -1;
    std::filesystem::path path_;
};

// What the path leads to, through any links.
std::error_code LookAt(const std::filesystem::path &path, Entry &entry);

// The error of a file that is a device, a pipe or a folder where a regular file was to be read.
std::error_code NotARegularFileError();

// The failure of a copy whose source file ended before the bytes it was to give: it was cut short since it was read.
std::error_code SourceEndedError();

// The failure of a replacement (see ReplacementFile) of a block device.
std::error_code BlockDeviceError();

// The failures of a replacement that takes files only: something else stands there, or a file its owner may not
// write (on Windows, a file with the read-only attribute).
std::error_code NotAFileError();
std::error_code ReadOnlyError();

}  // namespace hoarvale::platform
