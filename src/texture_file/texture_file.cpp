#include "texture_file/texture_file.h"

#include "platform/base/native_path.h"
#include "platform/bitmap/bitmap_decode.h"
#include "platform/files/replacement_file.h"
#include "season/texture_header.h"
#include "season/texture_rewrite.h"

namespace hoarvale::texture_file {

namespace {

// The category has a single error, so the message ignores the value it is asked about.
class TextureFileCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "texture file"; }
    std::string message(int) const override { return "the texture being converted is never written over"; }
};

}  // namespace

std::error_code TextureItselfError()
{
    // Static because an error_code keeps only a pointer to its category, which must outlive every
    // code handed out.
    static const TextureFileCategory category;
    return {1, category};
}

platform::InputFile TextureFile::Open(const std::filesystem::path &path)
{
    return platform::OpenInputFile(path, season::kMaxTextureBytes);
}

std::optional<platform::FileFault> TextureFile::Read(platform::InputFile file, std::string path, Holding holding)
{
    // Drops the previous texture first; a rest_ left over from it would otherwise be taken for a
    // remainder of the new file.
    Clear();
    file_ = std::move(file);
    path_ = std::move(path);
    std::optional<platform::FileFault> fault = file_.fault;
    if (!fault) {
        switch (holding) {
        case Holding::Front:
            // Only a completely filled front with more file behind it leaves a remainder; in every
            // other case rest_ stays 0 and held_ is the whole texture.
            fault = platform::ReadFirst(file_, kFirstReadBytes, held_);
            // A file shorter than it was when opened is held whole, as far as it goes now.
            if (!fault && held_.size() == kFirstReadBytes && file_.size > kFirstReadBytes)
                rest_ = file_.size - kFirstReadBytes;
            break;
        case Holding::WholeTexture:
            fault = platform::ReadRest(file_, season::kMaxTextureBytes, held_);
            break;
        }
    }
    if (fault) {
        // Clear replaces file_ and the reason inside it, so the reason is saved and put back for
        // the caller to report.
        const std::error_code reason = file_.reason;
        Clear();
        file_.reason = reason;
        return fault;
    }
    // With nothing left on disk the handle has no further use; otherwise it stays open for the
    // remainder.
    if (rest_ == 0)
        file_.file.reset();
    return std::nullopt;
}

std::optional<platform::FileFault> TextureFile::ReadRest()
{
    if (rest_ == 0)
        return std::nullopt;
    // Zeroed before the read, so a second call returns at once and WriteResult then treats the
    // result as the entire texture.
    rest_ = 0;
    if (const auto fault = platform::ReadRest(file_, season::kMaxTextureBytes, held_)) {
        const std::error_code reason = file_.reason;
        Clear();
        file_.reason = reason;
        return fault;
    }
    file_.file.reset();
    return std::nullopt;
}

bool TextureFile::IsAt(const std::filesystem::path &destination) const
{
    return !path_.empty() &&
           platform::ReplacementFile::WouldReplace(destination, platform::PathOf(path_), file_.identity);
}

std::optional<TargetError> TextureFile::WriteResult(std::span<const std::uint8_t> result,
                                                    const std::filesystem::path &destination,
                                                    const ResultPlacement &placement) const
{
    using Accepts = platform::ReplacementFile::Accepts;
    using Replacing = platform::ReplacementFile::Replacing;
    platform::ReplacementFile out(destination, 0666, placement.filesOnly ? Accepts::FilesOnly : Accepts::AnyWritable,
                                  placement.beforeReplacing ? Replacing::AfterKeeping : Replacing::InPlace,
                                  placement.folder);
    return WriteResult(result, out, placement);
}

std::optional<TargetError> TextureFile::WriteResult(std::span<const std::uint8_t> result,
                                                    platform::ReplacementFile &out,
                                                    const ResultPlacement &placement) const
{
    // Being the texture itself comes first: whatever else stands in the way, that is why nothing may be written.
    if (out.Replaces(platform::PathOf(path_), file_.identity))
        return TargetError{TargetFailure::IsTheTexture, TextureItselfError()};
    if (out.Error())
        return TargetError{TargetFailure::Unwritable, out.Error()};
    const bool written =
        rest_ == 0 ? out.Write(result) : out.WriteWithFront(result, file_.file.get(), held_.size() + rest_);
    if (!written)
        return TargetError{TargetFailure::WriteFailed, out.Error()};
    // What stands there is kept first, and only then replaced.
    if (placement.beforeReplacing && out.ReplacesAFile())
        if (const std::error_code failed = placement.beforeReplacing(out.Destination()))
            return TargetError{TargetFailure::WriteFailed, failed};
    const bool committed = out.Commit();
    if (placement.afterPlacing)
        placement.afterPlacing(out.Destination(), committed);
    if (committed)
        return std::nullopt;
    return TargetError{TargetFailure::WriteFailed, out.Error()};
}

void TextureFile::Clear()
{
    path_.clear();
    held_.clear();
    // A fresh value also discards the open handle and the stored reason.
    file_ = {};
    rest_ = 0;
}

std::string RewriteError::Describe() const
{
    const std::string name = "'" + platform::TextOf(file) + "'";
    if (sourceFault) {
        switch (*sourceFault) {
        case platform::FileFault::NotAFile:
        case platform::FileFault::OnlyAFolder:
            return "cannot read " + name + ": " + platform::NotReadableReason(platform::Readable::RegularFile);
        case platform::FileFault::TooLarge:
            return "cannot read " + name + ": " + platform::TooLargeReason(season::kMaxTextureBytes);
        case platform::FileFault::StreamRead:
        case platform::FileFault::NotValid:
            return name + ": " + platform::FileError{*sourceFault, platform::TextOf(file)}.Message();
        case platform::FileFault::Missing:
        case platform::FileFault::Unreadable:
            break;
        }
        return "cannot read " + name + ": " + reason.message();
    }
    switch (targetFailure) {
    case TargetFailure::IsTheTexture:
        return "cannot write " + name + ": it is the source file itself";
    case TargetFailure::WriteFailed:
        return "writing " + name + " failed, it is as it was: " + reason.message();
    case TargetFailure::Unwritable:
        break;
    }
    return "cannot write " + name + ": " + reason.message();
}

namespace {

// How a source that is a bitmap by its first bytes still fails the bitmap rules the window loads textures by (see
// platform::CheckBitmapHead), in a few words; none when it passes, or its rest must be read to tell. `rewritten` is
// how many bytes its rewrite held.
std::optional<std::string> BitmapProblem(const TextureFile &texture, std::size_t rewritten)
{
    const std::uintmax_t size = texture.Held().size() + texture.RestBytes();
    // The rewrite grows a texture that ends inside its colour table to the table's end.
    if (rewritten > size)
        return "cut short at " + std::to_string(size) + " bytes, inside its colour table";
    const platform::HeadCheck check = platform::CheckBitmapHead(texture.Held(), size);
    if (!check.settled || !check.fault)
        return std::nullopt;
    return "a bitmap the window cannot load: " + platform::FileError{*check.fault}.Message();
}

// Converts the source and writes the result into the replacement that `begin` makes, under the target's name.
template <typename Begin>
RewriteResult Rewrite(const TextureSource &source, const std::filesystem::path &target, season::Season season,
                      std::int32_t number, season::SnowGenerator &snow, Begin begin)
{
    // The front is read before the target is touched: a source that cannot be read leaves the target alone. The
    // kernel copies the rest into the target, so a conversion costs about what a plain copy does; standard input,
    // which may be a pipe, is read whole.
    TextureFile texture;
    platform::InputFile in = source.standardInput ? platform::OpenStandardInput(season::kMaxTextureBytes,
                                                                                platform::Readable::RegularFileOrPipe)
                                                  : TextureFile::Open(source.path);
    if (const auto fault = texture.Read(std::move(in), platform::TextOf(source.path),
                                        source.standardInput ? Holding::WholeTexture : Holding::Front))
        return RewriteResult(RewriteError{source.path, texture.Reason(), fault});
    std::vector<std::uint8_t> result(texture.Held().begin(), texture.Held().end());
    season::RewriteTextureBytes(result, season, number, snow);
    platform::ReplacementFile out = begin();
    if (const auto failed = texture.WriteResult(result, out))
        return RewriteResult(RewriteError{target, failed->reason, std::nullopt, failed->failure});
    std::optional<std::string> mismatch = season::TextureMismatch(texture.Held());
    return RewriteResult(mismatch ? std::move(mismatch) : BitmapProblem(texture, result.size()));
}

}  // namespace

RewriteResult RewriteTexture(const TextureSource &source, const std::filesystem::path &target, season::Season season,
                             std::int32_t number, season::SnowGenerator &snow,
                             platform::ReplacementFile::Accepts accepts)
{
    return Rewrite(source, target, season, number, snow,
                   [&] { return platform::ReplacementFile(target, 0666, accepts); });
}

RewriteResult RewriteTexture(const TextureSource &source, const platform::ReplacementFile::OpenFile &target,
                             season::Season season, std::int32_t number, season::SnowGenerator &snow)
{
    return Rewrite(source, target.shownAs, season, number, snow, [&] { return platform::ReplacementFile(target); });
}

}  // namespace hoarvale::texture_file
