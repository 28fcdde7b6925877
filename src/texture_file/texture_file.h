#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/file_fault.h"
#include "platform/files/input_file.h"
#include "platform/files/replacement_file.h"
#include "season/season.h"
#include "season/snow.h"
#include "season/texture_layout.h"

// A texture file as the conversions read it and write its results. The command line's conversion and the selection
// both go through here, so a texture is opened, read and copied into its results in one way.
namespace hoarvale::texture_file {

// How much of a texture is held in memory.
enum class Holding {
    WholeTexture,  // All of it, as the window's previews show it.
    Front,         // Its front; the rest is copied from the file as results are written.
};

// A texture's front, what its first read takes: a page, which holds the headers and colour table that the checks
// and the rewrite look at.
inline constexpr std::size_t kFirstReadBytes = 4096;
static_assert(kFirstReadBytes >= season::kPixelOffset);

// Why a result was not written; its destination is as it was, or not created.
enum class TargetFailure {
    Unwritable,    // Nothing could be made there: a missing folder, a folder in its place, no right to write.
    IsTheTexture,  // It is the texture itself, through any link or spelling, which is never written over.
    WriteFailed,   // Writing it or putting it in place failed, or the texture ended before its end.
};

struct TargetError {
    TargetFailure failure = TargetFailure::Unwritable;
    std::error_code reason;  // TextureItselfError for IsTheTexture.
};

// The reason of a result whose destination is its texture.
std::error_code TextureItselfError();

// Where a result may go, and what becomes of a file it replaces.
struct ResultPlacement {
    // Only nothing or a regular file its owner may write (or a link to one) is replaced; anything else fails as
    // Unwritable with platform::NotAFileError or platform::ReadOnlyError (see platform::ReplacementFile::Accepts).
    bool filesOnly = false;
    // Called once the result is complete, just before it replaces a file that stands at the destination, to keep
    // that file. An error stops the result there as WriteFailed, with the destination as it was.
    std::function<std::error_code(const std::filesystem::path &destination)> beforeReplacing;
    // Called once the result took its place (true) or failed to (false), whenever beforeReplacing is set.
    std::function<void(const std::filesystem::path &destination, bool placed)> afterPlacing;
    // The destination's folder where the caller holds it open already; none to open it by the path.
    const platform::Folder *folder = nullptr;
};

// A texture read for its results: the bytes held from its start and, while the rest of it is not held, its file.
class TextureFile {
public:
    // Opens the texture (a regular file of at most season::kMaxTextureBytes, see platform::OpenInputFile) without
    // touching what is held: a texture that does not open leaves the one held before as it was.
    static platform::InputFile Open(const std::filesystem::path &path);

    // Takes an opened texture and reads as much as `holding` says (at least kFirstReadBytes, or all of it when it is
    // shorter); what was held before goes, and its storage is reused. On a fault nothing is held.
    std::optional<platform::FileFault> Read(platform::InputFile file, std::string path, Holding holding);
    // Reads the rest of the texture, so that all of it is held.
    std::optional<platform::FileFault> ReadRest();

    // The texture's path as read; empty when nothing is held.
    const std::string &Path() const { return path_; }
    std::span<const std::uint8_t> Held() const { return held_; }
    // The bytes of the texture that are not held.
    std::uintmax_t RestBytes() const { return rest_; }
    // The system's reason of the last fault.
    std::error_code Reason() const { return file_.reason; }

    // Whether the destination is this texture, through any link or spelling: the one a result is never written over,
    // which WriteResult refuses with TextureItselfError. Asked of what stands there now, without writing.
    bool IsAt(const std::filesystem::path &destination) const;

    // Writes a result in the destination's place (see platform::ReplacementFile): `result`, which is what is held
    // rewritten, then the rest of the texture from its file.
    std::optional<TargetError> WriteResult(std::span<const std::uint8_t> result,
                                           const std::filesystem::path &destination,
                                           const ResultPlacement &placement = {}) const;
    // The same into a replacement the caller began, such as one straight into an open file.
    std::optional<TargetError> WriteResult(std::span<const std::uint8_t> result, platform::ReplacementFile &out,
                                           const ResultPlacement &placement = {}) const;
    // Forgets the texture; the storage stays for the next one.
    void Clear();

private:
    std::string path_;
    std::vector<std::uint8_t> held_;
    platform::InputFile file_;
    std::uintmax_t rest_ = 0;
};

// What went wrong in a conversion of a texture file. On every failure the target is left exactly as it was, or not
// created.
struct RewriteError {
    std::filesystem::path file;  // The source or the target, whichever failed.
    std::error_code reason;
    // The source's fault when it could not be read: Missing, Unreadable, NotAFile or TooLarge.
    std::optional<platform::FileFault> sourceFault;
    // Otherwise what became of the target.
    TargetFailure targetFailure = TargetFailure::Unwritable;

    // One line naming the file and the reason, for people.
    std::string Describe() const;
};

// What a rewrite came to: Ok when the target was written, else the error that left it as it was.
class [[nodiscard]] RewriteResult {
public:
    // The target was written; the mismatch says how the source differs from an 8-bit palette texture, if it does.
    explicit RewriteResult(std::optional<std::string> mismatch = std::nullopt) : mismatch_(std::move(mismatch)) {}
    explicit RewriteResult(RewriteError error) : error_(std::move(error)) {}

    bool Ok() const { return !error_.has_value(); }
    // Why the rewrite failed; only a result that is not Ok has one (asking another throws std::bad_optional_access).
    const RewriteError &Error() const { return error_.value(); }
    // How a source that was converted differs from an 8-bit palette texture (see season::TextureMismatch).
    const std::optional<std::string> &Mismatch() const { return mismatch_; }

private:
    std::optional<RewriteError> error_;
    std::optional<std::string> mismatch_;
};

// Where a conversion reads its texture: a file by its path, or the program's standard input (which may be a pipe,
// so it is read whole), shown by that path in messages.
struct TextureSource {
    TextureSource(std::filesystem::path file, bool isStandardInput = false)
        : path(std::move(file)), standardInput(isStandardInput)
    {
    }

    std::filesystem::path path;
    bool standardInput = false;
};

// Writes the season's variant of one texture: the header copied, the colour table rewritten entry by entry, the
// rest copied to the end of the source. A source shorter than the colour table's end reads as padded with zeros.
// Winter draws its snow greys from the given generator, which runs on. The target is replaced as a whole once it is
// complete, as `accepts` allows; it is never the source itself.
RewriteResult RewriteTexture(
    const TextureSource &source, const std::filesystem::path &target, season::Season season, std::int32_t number,
    season::SnowGenerator &snow,
    platform::ReplacementFile::Accepts accepts = platform::ReplacementFile::Accepts::AnyWritable);
// The same straight into a file the program holds open, such as its standard output; it too is never the source.
RewriteResult RewriteTexture(const TextureSource &source, const platform::ReplacementFile::OpenFile &target,
                             season::Season season, std::int32_t number, season::SnowGenerator &snow);

}  // namespace hoarvale::texture_file
