#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/file_fault.h"

// Reading a file that a user names: only a regular file of at most a given size counts, or, where the reader says so,
// a pipe too. Every such file (textures, the texture list, settings hives, Wine's registry) is read through here.
namespace hoarvale::platform {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
// Closes itself, so no path out of a reader leaves a file open.
using File = std::unique_ptr<std::FILE, FileCloser>;

// What a reader takes. A pipe (a FIFO, a process substitution, standard input from another program) is read as it
// comes until its writers close it; one that no program writes into reads as empty at once.
enum class Readable { RegularFile, RegularFileOrPipe };

// A file's device and number, which name it through any link or spelling.
using FileIdentity = std::pair<std::uintmax_t, std::uintmax_t>;

struct InputFile {
    File file;  // Unbuffered; none when there is a fault.
    // Missing, NotAFile (a folder, a device, or a pipe the reader does not take), TooLarge (beyond the reader's limit,
    // when opened or while it was read) or Unreadable (no right to read, or a read that failed: the reason says which).
    std::optional<FileFault> fault;
    std::error_code reason;  // The system's reason for Missing and Unreadable; is_a_directory for a folder.
    // When it was opened; a file may still grow or shrink while it is read. Zero for a pipe, whose size nobody
    // knows before it ends.
    std::uintmax_t size = 0;
    // The file opened, where the system tells it.
    std::optional<FileIdentity> identity;
};

// Opens a file for reading. Anything that is not a regular file is refused before it is opened, so a device is
// never opened and a pipe cannot hang the caller; the open itself does not wait either, for a file swapped in
// between. A FIFO, where one is taken, is opened without waiting for a writer.
InputFile OpenInputFile(const std::filesystem::path &path, std::uintmax_t maxBytes,
                        Readable readable = Readable::RegularFile);

// The program's standard input by the same rules, read through a handle of its own.
InputFile OpenStandardInput(std::uintmax_t maxBytes, Readable readable);

// Why a file that is NotAFile was refused by a reader that takes these: "not a regular file" or "not a regular file
// or a pipe".
const char *NotReadableReason(Readable readable);

// Reads the first `count` bytes of an opened source (fewer when it is shorter) into bytes, whose storage is reused;
// the rest stays unread. A failing read is Unreadable with its reason, and leaves the bytes empty.
std::optional<FileFault> ReadFirst(InputFile &source, std::size_t count, std::vector<std::uint8_t> &bytes);

// Reads what the source holds now, up to `size` bytes, into data: from a pipe whatever its writers have written so
// far, waiting only while it holds nothing; from a file, as much as one read gives. 0 at the end; -1 on a failing
// read, which makes the source Unreadable with its reason.
std::int64_t ReadSome(InputFile &source, std::uint8_t *data, std::size_t size);

// Reads the rest of an opened source onto the end of bytes, which hold what was read of it before (if anything);
// their storage is reused. A source that grows past maxBytes in all while it is read is TooLarge; a failing read is
// Unreadable with its reason. On a fault the bytes are left empty.
std::optional<FileFault> ReadRest(InputFile &source, std::uintmax_t maxBytes, std::vector<std::uint8_t> &bytes);

// The whole file, or why not.
struct InputBytes {
    std::vector<std::uint8_t> bytes;
    std::optional<FileFault> fault;
    std::error_code reason;
};
InputBytes ReadInputFile(const std::filesystem::path &path, std::uintmax_t maxBytes);

}  // namespace hoarvale::platform
