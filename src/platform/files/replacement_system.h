#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/files/input_file.h"

// The system calls a replacement file is made with: the POSIX ones here, those of Windows there, one file each and
// one signature for both. Failures come back as -1 or false with errno set, as the calls themselves report them.
// Only ReplacementFile and the clean-up of its temporary files call them.
namespace hoarvale::platform::replacement {

// What stood at a destination when its replacement began.
struct StandingFile {
    enum class Kind {
        // Nothing: the replacement may be a file without a name.
        Nothing,
        // A file to be replaced, or nothing that could be looked at.
        Replaceable,
        Folder,
        BlockDevice,
        // A character device or a pipe, which is written straight into.
        WrittenInto,
    };

    Kind kind = Kind::Replaceable;
    // None where nothing stood or the system does not tell.
    std::optional<FileIdentity> identity;
    // For WrittenInto: the program's own open file that the destination leads to, written through a handle of its
    // own rather than opened again; none for a device or pipe opened by its path.
    std::optional<int> descriptor;
    // Whether something was seen standing there.
    bool exists = false;
    // A regular file its owner may not write, or on Windows one with the read-only attribute.
    bool readOnly = false;
    // The permissions of what stands there, where the system has them.
    std::optional<unsigned> permissions = std::nullopt;
    // The size of a regular file standing there, or behind the link standing there.
    std::optional<std::uintmax_t> size = std::nullopt;
};

// One look at what stands at the destination now. A link that leads through the system's links to the program's
// own open files (/dev/stdout and /dev/fd/N on Linux) is written into through that open file, never replaced: the
// link is the system's, and opening it again could cut short a file the program appends to.
StandingFile LookAtDestination(const std::filesystem::path &destination);

// The same look at a file the program holds open, such as its standard output: always WrittenInto, but a block
// device.
StandingFile LookAtOpenFile(int descriptor);

// A handle of its own on an open file, to write straight into in bytes as they are; -1 where it cannot be made.
int DuplicateStraight(int descriptor);

// Whether the file at `path` is what LookAtDestination saw at the destination, through any link or spelling.
bool WasStanding(const std::filesystem::path &destination, const std::optional<FileIdentity> &identity,
                 const std::filesystem::path &path);

// Opens a device or pipe to write straight into; -1 where it cannot be opened.
int OpenStraight(const std::filesystem::path &path);

// Creates a new file under the path, failing with EEXIST where the name is taken; -1 where it cannot.
int CreateExclusive(const std::filesystem::path &path, unsigned mode);

// Creates a file without a name in the folder; -1 where the system has none such.
int CreateUnnamed(const std::filesystem::path &folder, unsigned mode);

// Writes some of the bytes where the file stands, or from the offset on; how many, or -1.
std::int64_t WriteSome(int file, const std::uint8_t *data, std::size_t size);
std::int64_t WriteSomeAt(int file, const std::uint8_t *data, std::size_t size, std::uintmax_t offset);

// Reads from the offset on; -1, or 0 where the file ends.
std::int64_t ReadAt(int file, std::uint8_t *data, std::size_t size, std::uintmax_t offset);

// Copies within the kernel, from the offset on, which moves on with what was copied. -1 where the kernel cannot copy
// between these two files; 0 where the source ends.
std::int64_t KernelCopy(int from, std::uintmax_t &offset, int to, std::uintmax_t count);

bool SyncFile(int file);
bool CloseFile(int file);

// Gives the new file the permissions of the one it replaces.
bool KeepPermissions(int file, const std::filesystem::path &destination);
// Gives the file these permissions, as LookAtDestination found them.
bool SetPermissions(int file, unsigned permissions);
// The permissions a file created with `mode` gets, less the process's umask; none where the system cannot tell it
// without changing it.
std::optional<unsigned> CreatedPermissions(unsigned mode);

// Renames the file over the destination, through to the disk when it was synced.
bool MoveInPlace(const std::filesystem::path &from, const std::filesystem::path &to, bool synced);

// Renames the file, or a link itself, to a name where nothing stands: fails with EEXIST when something does, and with
// EXDEV when the new name is on another file system.
bool MoveToFreeName(const std::filesystem::path &from, const std::filesystem::path &to);

// Flushes the folder, so that a rename in it lasts.
void SyncFolder(const std::filesystem::path &folder);

// Holds a new temporary file through `lock` against cleaners; false when a cleaner took it first.
bool HoldTemporary(int file, int &lock);

// Holds a file without a name through `lock`, before it is given a temporary one.
void HoldUnnamed(int file, int &lock);

// Gives the file without a name a name; fails with EEXIST when the name is taken.
bool LinkUnnamed(int file, const std::filesystem::path &name);

// Removes a temporary file that no writer holds, under a lock of any kind.
void RemoveIfLeftover(const std::filesystem::path &path);

}  // namespace hoarvale::platform::replacement
