// The copy from an open file into a replacement: by the kernel where it can, through a buffer where it cannot.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/files/replacement_file.h"
#include "platform/files/replacement_system.h"

namespace hoarvale::platform {

namespace {

// The block of the copy through this process, where the kernel cannot copy.
constexpr std::size_t kCopyBlockBytes = 256 * 1024;

}  // namespace

bool ReplacementFile::WriteFrom(std::FILE *source, std::uintmax_t offset, std::uintmax_t count)
{
    begun_ = true;
    const int from = fileno(source);
    // The kernel copies until it says it cannot; what it copied stays, and the buffer goes on from there.
    bool kernel = true;
    std::vector<std::uint8_t> block;
    while (!error_ && count > 0) {
        if (kernel) {
            const auto copied = replacement::KernelCopy(from, offset, file_, count);
            if (copied > 0) {
                count -= static_cast<std::uintmax_t>(copied);
                continue;
            }
            if (copied == 0)
                return Fail(SourceEndedError());
            if (errno == EINTR)
                continue;
            kernel = false;
        }
        block.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(count, kCopyBlockBytes)));
        const auto read = replacement::ReadAt(from, block.data(), block.size(), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return Fail(errno);
        if (read == 0)
            return Fail(SourceEndedError());
        if (!Write(std::span(block.data(), static_cast<std::size_t>(read))))
            return false;
        offset += static_cast<std::uintmax_t>(read);
        count -= static_cast<std::uintmax_t>(read);
    }
    return !error_;
}

bool ReplacementFile::WriteWithFront(std::span<const std::uint8_t> front, std::FILE *source, std::uintmax_t size)
{
    if (front.size() > size)
        return Fail(EINVAL);
    // A file being made takes the whole source from the kernel and then the front over it, which is quicker than the
    // front first and the rest after it (docs/speed.md). A device or pipe written straight into takes its bytes in
    // order only.
    const bool beingMade = unnamed_ || !temporary_.empty();
    if (beingMade && !begun_)
        return WriteFrom(source, 0, size) && Put(front, 0);
    return Write(front) && WriteFrom(source, front.size(), size - front.size());
}

}  // namespace hoarvale::platform
