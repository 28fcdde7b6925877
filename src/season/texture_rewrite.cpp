#include "texture_rewrite.h"

#include <array>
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

File Open(const std::filesystem::path &path, bool forWriting)
{
#ifdef _WIN32
    return File(_wfopen(path.c_str(), forWriting ? L"wb" : L"rb"));
#else
    return File(std::fopen(path.c_str(), forWriting ? "wb" : "rb"));
#endif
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

    // Header and colour table are read before the target is touched, so a source that cannot be read at all
    // (a folder, say) leaves the target as it was.
    std::array<std::uint8_t, kPixelOffset> head{};
    std::fread(head.data(), 1, head.size(), in.get());
    if (std::ferror(in.get()))
        return Failure(RewriteFailure::SourceUnreadable, source, LastError());

    if (SameFile(source, target))
        return Failure(RewriteFailure::TargetIsSource, target);
    errno = 0;
    File out = Open(target, true);
    if (!out)
        return Failure(RewriteFailure::TargetUnwritable, target, LastError());

    TransformPalette(std::span<std::uint8_t, kPaletteBytes>(head.data() + kHeaderBytes, kPaletteBytes), season,
                     number, snow);

    std::error_code writeError;
    const auto put = [&](const void *data, std::size_t count) {
        errno = 0;
        if (std::fwrite(data, 1, count, out.get()) != count)
            writeError = LastError();
        return !writeError;
    };
    put(head.data(), head.size());

    std::vector<char> block(64 * 1024);
    std::size_t count = 0;
    errno = 0;
    while (!writeError && (count = std::fread(block.data(), 1, block.size(), in.get())) > 0)
        put(block.data(), count);
    const std::error_code readError = std::ferror(in.get()) ? LastError() : std::error_code{};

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
