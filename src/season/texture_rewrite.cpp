#include "texture_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "palette.h"
#include "platform/core/replacement_file.h"
#include "source_file.h"

namespace hoarvale {

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

RewriteFailure FailureOf(SourceProblem problem)
{
    switch (problem) {
    case SourceProblem::NotAFile:
        return RewriteFailure::SourceNotAFile;
    case SourceProblem::TooLarge:
        return RewriteFailure::SourceTooLarge;
    case SourceProblem::Unreadable:
        break;
    }
    return RewriteFailure::SourceUnreadable;
}

std::error_code LastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

RewriteError Failure(RewriteFailure failure, const std::filesystem::path &file, std::error_code reason = {})
{
    return {failure, file, reason};
}

// Rewrites the front of a texture of which the first `count` bytes were read into `front`, which holds at least the
// header and the colour table: a short source reads as padded with zeros, so nothing of an earlier texture can leak
// into this one. Returns how many bytes the result has in `front`.
std::size_t RewriteFront(std::span<std::uint8_t> front, std::size_t count, Season season, std::int32_t number,
                         SnowGenerator &snow)
{
    if (count < kPixelOffset) {
        std::fill(front.begin() + static_cast<std::ptrdiff_t>(count), front.begin() + kPixelOffset, 0);
        count = kPixelOffset;
    }
    TransformPalette(front.subspan<kHeaderBytes, kPaletteBytes>(), season, number, snow);
    return count;
}

bool SameFile(const std::filesystem::path &source, const std::filesystem::path &target)
{
    std::error_code ignored;  // A target that does not exist yet cannot be the source.
    return std::filesystem::equivalent(source, target, ignored);
}

}  // namespace

std::string RewriteError::Describe() const
{
    const std::string name = "'" + file.string() + "'";
    switch (failure) {
    case RewriteFailure::SourceUnreadable:
        return "cannot read " + name + ": " + reason.message();
    case RewriteFailure::SourceNotAFile:
        return "cannot read " + name + ": not a regular file";
    case RewriteFailure::SourceTooLarge:
        return "cannot read " + name + ": larger than 64 MiB, the most a texture may hold";
    case RewriteFailure::TargetUnwritable:
        return "cannot write " + name + ": " + reason.message();
    case RewriteFailure::TargetIsSource:
        return "cannot write " + name + ": it is the source file itself";
    case RewriteFailure::ReadFailed:
        return "reading " + name + " failed part way, nothing was written: " + reason.message();
    case RewriteFailure::WriteFailed:
        return "writing " + name + " failed, it is as it was: " + reason.message();
    }
    return name;
}

std::optional<RewriteError> RewriteTexture(const std::filesystem::path &source, const std::filesystem::path &target,
                                           Season season, std::int32_t number, SnowGenerator &snow)
{
    errno = 0;
    Source in = OpenSource(source);
    if (in.problem)
        return Failure(FailureOf(*in.problem), source, LastError());

    // A whole texture fits in one block, so a conversion costs one read and one write, like a plain copy. The
    // first block is read before the target is touched: a source that cannot be read at all leaves the target
    // alone.
    std::vector<std::uint8_t> block(kBlockBytes);
    std::size_t count = std::fread(block.data(), 1, block.size(), in.file.get());
    if (std::ferror(in.file.get()))
        return Failure(RewriteFailure::SourceUnreadable, source, LastError());
    std::uintmax_t total = count;

    if (SameFile(source, target))
        return Failure(RewriteFailure::TargetIsSource, target);
    platform::ReplacementFile out(target);
    if (out.Error())
        return Failure(RewriteFailure::TargetUnwritable, target, out.Error());

    count = RewriteFront(block, count, season, number, snow);

    while (count > 0) {
        if (!out.Write(std::span(block.data(), count)))
            return Failure(RewriteFailure::WriteFailed, target, out.Error());
        if (std::feof(in.file.get()))
            break;
        errno = 0;
        count = std::fread(block.data(), 1, block.size(), in.file.get());
        if (std::ferror(in.file.get()))
            return Failure(RewriteFailure::ReadFailed, source, LastError());
        // A source that grows while it is read is held to the same limit.
        total += count;
        if (total > kMostTextureBytes)
            return Failure(RewriteFailure::SourceTooLarge, source);
    }
    if (!out.Commit())
        return Failure(RewriteFailure::WriteFailed, target, out.Error());
    return std::nullopt;
}

void RewriteTextureBytes(std::vector<std::uint8_t> &texture, Season season, std::int32_t number, SnowGenerator &snow)
{
    const std::size_t count = texture.size();
    texture.resize(std::max(count, kPixelOffset));
    RewriteFront(texture, count, season, number, snow);
}

}  // namespace hoarvale
