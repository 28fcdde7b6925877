#include "texture_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "palette.h"

namespace hoarvale {

namespace {

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kBlockBytes = 256 * 1024;

// Unbuffered: the blocks are large already, and a second buffer would only add a copy.
File Open(const std::filesystem::path &path, bool forWriting)
{
#ifdef _WIN32
    File file(_wfopen(path.c_str(), forWriting ? L"wb" : L"rb"));
#else
    File file(std::fopen(path.c_str(), forWriting ? "wb" : "rb"));
#endif
    if (file)
        std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file;
}

std::error_code LastError()
{
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

RewriteError Failure(RewriteFailure failure, const std::filesystem::path &file, std::error_code reason = {})
{
    return {failure, file, reason};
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
    case RewriteFailure::TargetUnwritable:
        return "cannot write " + name + ": " + reason.message();
    case RewriteFailure::TargetIsSource:
        return "cannot write " + name + ": it is the source file itself";
    case RewriteFailure::ReadFailed:
        return "reading " + name + " failed part way: " + reason.message();
    case RewriteFailure::WriteFailed:
        return "writing " + name + " failed, it may be incomplete: " + reason.message();
    }
    return name;
}

std::optional<RewriteError> RewriteTexture(const std::filesystem::path &source, const std::filesystem::path &target,
                                           Season season, std::int32_t number, SnowGenerator &snow)
{
    errno = 0;
    File in = Open(source, false);
    if (!in)
        return Failure(RewriteFailure::SourceUnreadable, source, LastError());

    // A whole texture fits in one block, so a conversion costs one read and one write, like a plain copy. The
    // first block is read before the target is touched: a source that cannot be read at all (a folder, say)
    // leaves the target as it was.
    std::vector<std::uint8_t> block(kBlockBytes);
    std::size_t count = std::fread(block.data(), 1, block.size(), in.get());
    if (std::ferror(in.get()))
        return Failure(RewriteFailure::SourceUnreadable, source, LastError());
    // A short source reads as padded with zeros, so nothing of an earlier texture can leak into this one.
    if (count < kPixelOffset) {
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(count), block.begin() + kPixelOffset, 0);
        count = kPixelOffset;
    }

    if (SameFile(source, target))
        return Failure(RewriteFailure::TargetIsSource, target);
    errno = 0;
    File out = Open(target, true);
    if (!out)
        return Failure(RewriteFailure::TargetUnwritable, target, LastError());

    TransformPalette(std::span<std::uint8_t, kPaletteBytes>(block.data() + kHeaderBytes, kPaletteBytes), season,
                     number, snow);

    std::error_code writeError;
    std::error_code readError;
    do {
        errno = 0;
        if (std::fwrite(block.data(), 1, count, out.get()) != count) {
            writeError = LastError();
            break;
        }
        if (std::feof(in.get()))
            break;
        errno = 0;
        count = std::fread(block.data(), 1, block.size(), in.get());
        if (std::ferror(in.get()))
            readError = LastError();
    } while (count > 0);

    errno = 0;
    if (std::fclose(out.release()) != 0 && !writeError)
        writeError = LastError();
    if (writeError)
        return Failure(RewriteFailure::WriteFailed, target, writeError);
    if (readError)
        return Failure(RewriteFailure::ReadFailed, source, readError);
    return std::nullopt;
}

}  // namespace hoarvale
