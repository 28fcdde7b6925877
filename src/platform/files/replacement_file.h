#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/files/handles.h"
#include "platform/files/input_file.h"

// Writing a file without ever leaving half of it where a good one was.
namespace hoarvale::platform {

// A new file that takes the place of its destination only once it is complete. The bytes go to a temporary file
// in the destination's folder, which Commit renames over the destination. When anything fails, when Cancel is called,
// or when the object goes without Commit, the temporary file is removed and the destination stays exactly as it was.
// Where the system allows, a new destination's temporary file has no name at all until Commit links it under the
// destination's. A link at the destination is replaced, never written through. A destination that is a character device
// or a pipe (such as /dev/null or a terminal) cannot be replaced and is written straight into. A block device, or a
// link to one, is refused with BlockDeviceError: a disk or partition is never written over as if it were a file. A link
// through which the system names the program's own open files (/dev/stdout with the output sent to a file) is written
// through that open file, never replaced. While the object lives it holds its temporary file, so that
// LeftoverReplacements leaves it alone.
class ReplacementFile {
public:
    // Whether Commit waits until the data and the rename are on the disk.
    enum class Durability { Buffered, Synced };
    // A file the program holds open, such as its standard output (1), written straight into through a handle of its
    // own, and the name messages give it.
    struct OpenFile {
        int descriptor = -1;
        std::filesystem::path shownAs;
    };

    // What may stand at the destination. AnyWritable takes whatever can be replaced or written into. AllButReadOnly
    // takes the same but a regular file its owner may not write, or a link to one, which fails with ReadOnlyError.
    // FilesOnly takes only nothing or a regular file that its owner may write, or a link to one; anything else fails
    // with NotAFileError or ReadOnlyError. Nothing takes only a free name: anything standing there, even a link that
    // leads nowhere, fails with errc::file_exists, also when it comes before Commit, which then never replaces it.
    // A refused destination gets nothing written.
    enum class Accepts { AnyWritable, AllButReadOnly, FilesOnly, Nothing };
    // What becomes of a file standing at the destination. InPlace: Commit renames the new file over it. AfterKeeping:
    // the caller keeps that file elsewhere (a hard link) before Commit, so Commit may take the name away and link the
    // new file in the place left free, which costs a file system such as ext4 less than a rename over a file; for
    // that instant the name stands empty, and a Commit that fails after it leaves the place empty, for the caller to
    // put back what it kept.
    enum class Replacing { InPlace, AfterKeeping };

    // Creates the temporary file; a destination that is a folder fails here. A new destination gets newFileMode
    // less the process's umask; one that exists keeps its permissions.
    // The destination's folder is opened by its path unless the caller holds it open already (`folder`, which must
    // outlive this).
    explicit ReplacementFile(std::filesystem::path destination, unsigned newFileMode = 0666,
                             Accepts accepts = Accepts::AnyWritable, Replacing replacing = Replacing::InPlace,
                             const Folder *folder = nullptr);
    // Writes straight into the open file: nothing is made, renamed or replaced. A block device is refused.
    explicit ReplacementFile(const OpenFile &open);
    // What a replacement of the destination would be refused for, by one look at what stands there now, without
    // making anything: empty when it would be written.
    static std::error_code RefusalOf(const std::filesystem::path &destination, Accepts accepts);
    // Whether a replacement of the destination begun now would take the place of the file at `path` (see
    // Replaces), by the same one look, without making anything.
    static bool WouldReplace(const std::filesystem::path &destination, const std::filesystem::path &path,
                             const std::optional<FileIdentity> &identity = std::nullopt);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // The path the file takes the place of, or the name an open file is shown by.
    const std::filesystem::path &Destination() const { return destination_; }
    // The first failure so far; empty while everything worked.
    std::error_code Error() const { return error_; }
    // Whether what stood at the destination when this began is the file at `path`, through any link or spelling:
    // the one look the constructor took settles it for a new destination. Where the file is open already (see
    // InputFile), its identity settles it without another look.
    bool Replaces(const std::filesystem::path &path, const std::optional<FileIdentity> &identity = std::nullopt) const;
    // Whether a file stood at the destination when this began, which Commit replaces.
    bool ReplacesAFile() const { return replacesAFile_; }

    // Appends the bytes; false once anything failed.
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view text);
    // Appends `count` bytes of an open file from `offset` on; the file's position afterwards is not defined. Where
    // the system can, the kernel copies them without their passing through this process, and shares the blocks
    // where the filesystem allows. A file that ends before them fails with SourceEndedError.
    bool WriteFrom(std::FILE *source, std::uintmax_t offset, std::uintmax_t count);
    // Appends the open file's first `size` bytes with `front` in place of its own first bytes: a file rewritten only
    // where it begins. `front` is no longer than `size`. A file that ends before `size` fails with SourceEndedError.
    bool WriteWithFront(std::span<const std::uint8_t> front, std::FILE *source, std::uintmax_t size);
    // Puts the file in the destination's place; false, with the destination unchanged, when it cannot.
    bool Commit(Durability durability = Durability::Buffered);
    // Gives the file up: the destination stays as it was, and writing and Commit fail with operation_canceled from
    // here on. What went straight into a device, a pipe or an open file is there already.
    void Cancel();

private:
    // Begins writing straight into a device, a pipe or, given its handle, an open file.
    void BeginStraight(std::optional<int> ownDescriptor);
    // Holds the file without a name and links it under a temporary name, as a file made with a name is held.
    std::error_code NameUnnamed();
    // Writes all the bytes where the file stands or, given an offset, over what was written from there on.
    bool Put(std::span<const std::uint8_t> bytes, std::optional<std::uintmax_t> offset);
    bool Fail(std::error_code error);
    void Discard();

    std::filesystem::path destination_;
    // The destination's folder, opened once or lent by the caller, and its name there.
    Folder ownFolder_;
    const Folder *folder_ = &ownFolder_;
    std::string name_;
    // Empty when writing straight into the destination or into a file that has no name yet.
    std::string temporary_;
    bool unnamed_ = false;
    // Whether Commit only takes a free name (Accepts::Nothing), never replacing what came there since the start.
    bool freeNameOnly_ = false;
    bool afterKeeping_ = false;
    // What stood at the destination when this began (device and file number); none when nothing did.
    std::optional<FileIdentity> replaced_;
    bool replacesAFile_ = false;
    // Whether anything was written yet.
    bool begun_ = false;
    platform::OpenFile file_;
    // A second handle on the temporary file that holds it until the file is renamed or removed.
    platform::OpenFile hold_;
    std::error_code error_;
};

// Writes the whole text in the destination's place as one ReplacementFile; empty when it worked.
std::error_code ReplaceFileContents(const std::filesystem::path &destination, std::string_view text,
                                    ReplacementFile::Durability durability, unsigned newFileMode = 0666);

// Removes the temporary files that writers of this destination left behind when they were killed; a file that a
// running writer still holds stays.
void RemoveLeftoverReplacements(const std::filesystem::path &destination);

// The same for many destinations in one folder, which is looked through once: what the folder holds of the shape
// the writers' temporary files have is noted at the start, and a destination's are removed when asked for.
class LeftoverReplacements {
public:
    explicit LeftoverReplacements(const std::filesystem::path &folder);

    // Removes the leftover temporary files of this destination in the folder; nothing else is touched.
    void RemoveFor(const std::filesystem::path &destination);

private:
    Folder folder_;
    // The names of the temporary files found, by the destination name they keep.
    std::multimap<std::string, std::string, std::less<>> found_;
};

}  // namespace hoarvale::platform
