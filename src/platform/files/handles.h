#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files/input_file.h"

// Files and folders reached through handles, for places another user may change: a folder is opened once and
// everything in it is done through that handle, by name, never through a path looked up again, and no link is
// followed. Every call answers with the system's error, never through errno read later.
namespace hoarvale::platform {

// What stands under a name, looked at without following a link.
struct Entry {
    enum class Kind { Nothing, Regular, Link, Directory, Other };
    Kind kind = Kind::Nothing;
    FileIdentity identity{};
    std::uintmax_t size = 0;
    // The modification time in nanoseconds since the epoch.
    std::int64_t modified = 0;
    // The rwx bits; on Windows 0600 for a file, 0700 for a folder.
    unsigned permissions = 0;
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

    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    Entry Look() const;

    // Appends the whole text.
    std::error_code Append(std::string_view text) const;
    // Reads the whole file from its start, up to maxBytes.
    std::error_code ReadAll(std::string &text, std::uintmax_t maxBytes) const;
    // Writes a copy of this file's bytes into `to`, from both starts, by the kernel where it can.
    std::error_code CopyTo(const OpenFile &to) const;
    std::error_code SetPermissions(unsigned permissions) const;
    std::error_code SetModified(std::int64_t nanoseconds) const;
    std::error_code Sync() const;
    // An exclusive lock on the whole file, held until it is closed; with `wait` false, EWOULDBLOCK when another
    // holder has it.
    std::error_code Lock(bool wait) const;

private:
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

    bool IsOpen() const;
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

    // A hard link of the entry, a link itself as a link, under a free name of the other folder.
    std::error_code LinkInto(std::string_view name, const Folder &to, std::string_view newName) const;
    // Renames the entry into the other folder, replacing what stands there; EXDEV across file systems.
    std::error_code RenameInto(std::string_view name, const Folder &to, std::string_view newName) const;
    std::error_code ReadLink(std::string_view name, std::string &target) const;
    std::error_code MakeLink(std::string_view target, std::string_view name) const;
    // Removes the entry, a link itself; a folder with all it holds, never following a link inside.
    std::error_code Remove(std::string_view name) const;

private:
    // A handle on POSIX systems; on Windows, which has no calls relative to a folder, the checked path.
    int descriptor_ = -1;
    std::filesystem::path path_;
};

// The error of a file that is a device, a pipe or a folder where a regular file was to be read.
std::error_code NotARegularFileError();

}  // namespace hoarvale::platform
