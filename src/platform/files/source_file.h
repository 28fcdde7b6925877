#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

// Reading a file that a user names: only a regular file of at most a given size counts. Every such file (textures,
// the texture list, settings hives, Wine's registry) is read through here.
namespace hoarvale::platform {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
// Closes itself, so no path out of a reader leaves a file open.
using File = std::unique_ptr<std::FILE, FileCloser>;

enum class SourceProblem {
    Unreadable,  // Missing, no right to read, or a read that failed: the reason says which.
    NotAFile,    // A folder, device or pipe.
    TooLarge,    // Beyond the reader's limit, when opened or while it was read.
};

struct Source {
    File file;  // Unbuffered; none when there is a problem.
    std::optional<SourceProblem> problem;
    std::error_code reason;   // The system's reason for Unreadable; is_a_directory for a folder.
    std::uintmax_t size = 0;  // When it was opened; a file may still grow or shrink while it is read.
};

// Opens a file for reading. Anything that is not a regular file is refused before it is opened, so a device is
// never opened and a pipe cannot hang the caller; the open itself does not wait either, for a file swapped in
// between.
Source OpenSource(const std::filesystem::path &path, std::uintmax_t mostBytes);

// Reads the first `count` bytes of an opened source (fewer when it is shorter) into bytes, whose storage is reused;
// the rest stays unread. A failing read is Unreadable with its reason, and leaves the bytes empty.
std::optional<SourceProblem> ReadFront(Source &source, std::size_t count, std::vector<std::uint8_t> &bytes);

// Reads the rest of an opened source onto the end of bytes, which hold what was read of it before (if anything);
// their storage is reused. A source that grows past mostBytes in all while it is read is TooLarge; a failing read is
// Unreadable with its reason. On a problem the bytes are left empty.
std::optional<SourceProblem> ReadRest(Source &source, std::uintmax_t mostBytes, std::vector<std::uint8_t> &bytes);

// The whole file, or why not.
struct SourceBytes {
    std::vector<std::uint8_t> bytes;
    std::optional<SourceProblem> problem;
    std::error_code reason;
};
SourceBytes ReadSource(const std::filesystem::path &path, std::uintmax_t mostBytes);

}  // namespace hoarvale::platform
