/*
 * Reads the rest of an opened file into an anonymous private mapping that a FileText owns and
 * unmaps when destroyed. ReadFileText fills one mapping and, when it is full before the file ends,
 * moves the bytes into a larger one and reads on. Failures go through Fail, which records the
 * fault in the source, so a later call with that source returns the same fault without reading.
 */
#include "platform/files/file_text.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hoarvale::platform {

namespace {

void *Room(std::size_t bytes)
{
    void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // MAP_FAILED is not a null pointer, while the destructor and ReadFileText test for null.
    if (memory == MAP_FAILED)
        return nullptr;
    // Large pages where the system has them, so a large file costs a few faults rather than one a page; a system
    // without them answers no, and the pages are small.
    madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

}  // namespace

FileText::~FileText()
{
    if (memory_ != nullptr)
        munmap(memory_, room_);
}

FileText::FileText(FileText &&other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      room_(std::exchange(other.room_, 0))
{
}

FileText &FileText::operator=(FileText &&other) noexcept
{
    // The old mapping passes to other and is unmapped with it, so assigning an empty FileText
    // frees the memory at once.
    std::swap(memory_, other.memory_);
    std::swap(size_, other.size_);
    std::swap(room_, other.room_);
    return *this;
}

namespace {

std::optional<FileFault> Fail(InputFile &source, FileText &text, FileFault fault)
{
    // errno is taken before text is emptied, as munmap could change it. TooLarge is no system
    // error and carries no reason.
    source.reason = fault == FileFault::TooLarge ? std::error_code() : std::error_code(errno, std::generic_category());
    source.fault = fault;
    text = FileText();
    return fault;
}

}  // namespace

std::optional<FileFault> ReadFileText(InputFile &source, std::uintmax_t maxBytes, FileText &text)
{
    if (source.fault)
        return source.fault;
    text = FileText();
    const int file = fileno(source.file.get());
    struct stat status {};
    if (fstat(file, &status) != 0)
        return Fail(source, text, FileFault::Unreadable);
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > maxBytes)
        return Fail(source, text, FileFault::TooLarge);
    // A byte beyond the size tells a file that grew while it was read.
    std::size_t room = static_cast<std::size_t>(std::min<std::uintmax_t>(source.size, maxBytes)) + 1;
    for (;;) {
        FileText larger;
        larger.memory_ = Room(room);
        if (larger.memory_ == nullptr)
            return Fail(source, text, FileFault::Unreadable);
        larger.room_ = room;
        // On the first pass text is empty and nothing is copied. Later passes need only the bytes
        // so far, as read goes on from the descriptor's position.
        std::copy_n(static_cast<const char *>(text.memory_), text.size_, static_cast<char *>(larger.memory_));
        larger.size_ = text.size_;
        text = std::move(larger);
        while (text.size_ < text.room_) {
            const ssize_t got = read(file, static_cast<char *>(text.memory_) + text.size_, text.room_ - text.size_);
            if (got == 0)
                return std::nullopt;
            if (got < 0 && errno != EINTR)
                return Fail(source, text, FileFault::Unreadable);
            // An interrupted read gives -1, counted here as 0 bytes, and the loop tries again.
            text.size_ += static_cast<std::size_t>(std::max<ssize_t>(got, 0));
        }
        if (text.size_ > maxBytes)
            return Fail(source, text, FileFault::TooLarge);
        // Room stops at one byte over the limit, enough to prove a file too large: with maxBytes
        // 100 and a first room of 11, it goes 23, 47, 95, 101.
        room = static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes, std::uintmax_t{room} * 2)) + 1;
    }
}

}  // namespace hoarvale::platform
