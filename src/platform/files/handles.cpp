// What files and folders through handles are on every system.
#include "platform/files/handles.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/native_path.h"

namespace hoarvale::platform {

namespace fs = std::filesystem;

namespace {

// Counts from 1, because an error_code of value 0 tests as no error.
enum class HandleFault { NotARegularFile = 1, SourceEnded, BlockDevice, NotAFile, ReadOnly };

class HandleCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "files"; }
    std::string message(int fault) const override
    {
        switch (static_cast<HandleFault>(fault)) {
        case HandleFault::NotARegularFile:
            return "not a regular file";
        case HandleFault::SourceEnded:
            return "the source file was cut short while it was copied";
        case HandleFault::BlockDevice:
            return "a block device is never written";
        case HandleFault::NotAFile:
            return "not a regular file; only a file is ever replaced here";
        case HandleFault::ReadOnly:
            return "the file is read-only and is never replaced";
        }
        // Reached for a number outside the enumeration, which an error_code of this category can
        // still carry.
        return "unknown fault";
    }
};

std::error_code HandleError(HandleFault fault)
{
    // One instance for the whole process: an error_code keeps a pointer to its category, and two
    // codes are equal only when their categories are the same object.
    static const HandleCategory category;
    return {static_cast<int>(fault), category};
}

// The block of a copy through this process, where the kernel cannot copy.
constexpr std::size_t kCopyBlockBytes = 256 * 1024;

}  // namespace

std::error_code NotARegularFileError()
{
    return HandleError(HandleFault::NotARegularFile);
}

std::error_code SourceEndedError()
{
    return HandleError(HandleFault::SourceEnded);
}

std::error_code BlockDeviceError()
{
    return HandleError(HandleFault::BlockDevice);
}

std::error_code NotAFileError()
{
    return HandleError(HandleFault::NotAFile);
}

std::error_code ReadOnlyError()
{
    return HandleError(HandleFault::ReadOnly);
}

// The source is left at -1, so only one of the two objects holds the descriptor.
OpenFile::OpenFile(OpenFile &&other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

OpenFile &OpenFile::operator=(OpenFile &&other) noexcept
{
    // The descriptor held before goes to other and lives as long as it does; assigning a temporary
    // gives it up at the end of the statement.
    std::swap(descriptor_, other.descriptor_);
    return *this;
}

// The length of text doubles as the offset of the next read, so reading starts at the file's
// beginning. A file of exactly maxBytes is accepted. The limit is tested after a block is added,
// so on file_too_large, as on a read error, text still holds what was read.
std::error_code OpenFile::ReadAll(std::string &text, std::uintmax_t maxBytes) const
{
    text.clear();
    char block[16384];
    for (;;) {
        std::size_t read = 0;
        if (const std::error_code error = ReadAt(block, sizeof block, text.size(), read))
            return error;
        if (read == 0)
            return {};
        text.append(block, read);
        if (text.size() > maxBytes)
            return std::make_error_code(std::errc::file_too_large);
    }
}

// Takes bytes from offset in this file and, in the buffered path, appends them to the other.
// Without a count it copies to the end of the file; with one, an end met earlier is an error, and
// what was already copied stays in the destination.
std::error_code OpenFile::CopyTo(const OpenFile &to, std::uintmax_t offset, std::optional<std::uintmax_t> count) const
{
    std::uintmax_t left = count.value_or(UINTMAX_MAX);
    // The kernel copies until it says it cannot; what it copied stays, and the buffer goes on from there.
    bool kernel = true;
    std::vector<char> block;
    while (left > 0) {
        std::size_t copied = 0;
        if (kernel && KernelCopyTo(to, offset, left, copied))
            kernel = false;
        // Not an else: the turn in which the kernel gives up must copy a block itself, or a copied
        // of 0 would pass for the end of the file.
        if (!kernel) {
            // Never more than is left, so a count is not overrun: 600 KiB goes as 256, 256 and 88
            // when each read fills its block.
            block.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(left, kCopyBlockBytes)));
            if (const std::error_code error = ReadAt(block.data(), block.size(), offset, copied))
                return error;
            if (const std::error_code error = to.Append(std::string_view(block.data(), copied)))
                return error;
        }
        if (copied == 0)
            return count ? SourceEndedError() : std::error_code{};
        offset += copied;
        left -= copied;
    }
    return {};
}

Folder::Folder(Folder &&other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_))
{
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    std::swap(descriptor_, other.descriptor_);
    std::swap(path_, other.path_);
    return *this;
}

// Walks down from the root, opening each part by name from the handle of the folder before it, so
// the whole path is never resolved in one step. The caller's folder is assigned only once every
// part has opened; on an error it is unchanged.
std::error_code Folder::OpenWithoutLinks(const fs::path &absolute, Folder &folder)
{
    if (!absolute.is_absolute())
        return std::make_error_code(std::errc::invalid_argument);
    Folder at;
    if (const std::error_code error = Open(absolute.root_path(), at))
        return error;
    for (const fs::path &part : absolute.relative_path()) {
        const std::string name = TextOf(part);
        // A trailing slash yields an empty last part: "/a/./b/" gives "a", ".", "b" and "", of
        // which only "a" and "b" are opened.
        if (name.empty() || name == ".")
            continue;
        // ".." would climb back out past a folder already checked.
        if (name == "..")
            return std::make_error_code(std::errc::invalid_argument);
        Folder next;
        if (const std::error_code error = at.OpenFolder(name, next))
            return error;
        // The swap hands the parent's handle to next, which ends with this turn, so the walk does
        // not gather handles.
        at = std::move(next);
    }
    // Set last, as each move above also replaced the path; the folder then carries the path as the
    // caller gave it.
    at.path_ = absolute;
    folder = std::move(at);
    return {};
}

}  // namespace hoarvale::platform
