#include "texture_file/texture_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "platform/files/folders.h"
#include "platform/files/replacement_file.h"
#include "platform/files/source_file.h"
#include "season/texture_rewrite.h"

namespace hoarvale::texture_file {

using platform::SourceProblem;
using season::kHeaderBytes;
using season::kMostTextureBytes;

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

RewriteFailure FailureOf(platform::SourceProblem problem)
{
    switch (problem) {
    case platform::SourceProblem::NotAFile:
        return RewriteFailure::SourceNotAFile;
    case platform::SourceProblem::TooLarge:
        return RewriteFailure::SourceTooLarge;
    case platform::SourceProblem::Unreadable:
        break;
    }
    return RewriteFailure::SourceUnreadable;
}

std::error_code LastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

RewriteResult Failure(RewriteFailure failure, const std::filesystem::path &file, std::error_code reason = {})
{
    return RewriteResult(RewriteError{failure, file, reason});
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

RewriteResult RewriteTexture(const std::filesystem::path &source, const std::filesystem::path &target,
                             season::Season season, std::int32_t number, season::SnowGenerator &snow)
{
    platform::Source in = platform::OpenSource(source, season::kMostTextureBytes);
    if (in.problem)
        return Failure(FailureOf(*in.problem), source, in.reason);

    // A whole texture fits in one block, so a conversion costs one read and one write, like a plain copy. The
    // first block is read before the target is touched: a source that cannot be read at all leaves the target
    // alone.
    std::vector<std::uint8_t> block(kBlockBytes);
    std::size_t count = std::fread(block.data(), 1, block.size(), in.file.get());
    if (std::ferror(in.file.get()))
        return Failure(RewriteFailure::SourceUnreadable, source, LastError());
    std::uintmax_t total = count;

    if (platform::SameFile(source, target))
        return Failure(RewriteFailure::TargetIsSource, target);
    platform::ReplacementFile out(target);
    if (out.Error())
        return Failure(RewriteFailure::TargetUnwritable, target, out.Error());

    count = season::RewriteTextureFront(block, count, season, number, snow);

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
        if (total > season::kMostTextureBytes)
            return Failure(RewriteFailure::SourceTooLarge, source);
    }
    if (!out.Commit())
        return Failure(RewriteFailure::WriteFailed, target, out.Error());
    return RewriteResult();
}

std::optional<std::vector<std::uint8_t>> ReadTextureHeader(const std::filesystem::path &path)
{
    const platform::Source source = platform::OpenSource(path, season::kMostTextureBytes);
    if (source.problem)
        return std::nullopt;
    std::vector<std::uint8_t> header(season::kHeaderBytes);
    header.resize(std::fread(header.data(), 1, header.size(), source.file.get()));
    if (std::ferror(source.file.get()))
        return std::nullopt;
    return header;
}

}  // namespace hoarvale::texture_file
