#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "season/season.h"
#include "season/snow.h"
#include "season/texture_layout.h"

// Converting texture files: the season rewrite from a source file into a target that is replaced only once complete.
namespace hoarvale::texture_file {

// On every failure the target is left exactly as it was, or not created.
enum class RewriteFailure {
    SourceUnreadable,
    SourceNotAFile,  // A folder, device or pipe: only regular files are textures.
    SourceTooLarge,  // Beyond kMostTextureBytes.
    TargetUnwritable,
    TargetIsSource,  // The source would have been replaced before it was read.
    ReadFailed,      // The source failed part way.
    WriteFailed,     // The target could not be written completely.
};

struct RewriteError {
    RewriteFailure failure = RewriteFailure::SourceUnreadable;
    std::filesystem::path file;
    std::error_code reason;

    // One line naming the file and the reason, for people.
    std::string Describe() const;
};

// What a rewrite came to: Ok when the target was written, else the error that left it as it was.
class [[nodiscard]] RewriteResult {
public:
    // The target was written.
    RewriteResult() = default;
    explicit RewriteResult(RewriteError error) : error_(std::move(error)) {}

    bool Ok() const { return !error_.has_value(); }
    // Why the rewrite failed; only a result that is not Ok has one (asking another throws std::bad_optional_access).
    const RewriteError &Error() const { return error_.value(); }

private:
    std::optional<RewriteError> error_;
};

// Writes the season's variant of one texture: the header copied, the colour table rewritten entry by entry, the
// rest copied to the end of the source. A source shorter than the colour table's end reads as padded with zeros.
// Winter draws its snow greys from the given generator, which runs on. The target is replaced as a whole once it is
// complete (see platform::ReplacementFile).
RewriteResult RewriteTexture(const std::filesystem::path &source, const std::filesystem::path &target,
                             season::Season season, std::int32_t number, season::SnowGenerator &snow);

// The first bytes of a source, up to the 54 of the header (fewer for a shorter file); none when it cannot be read
// as a source.
std::optional<std::vector<std::uint8_t>> ReadTextureHeader(const std::filesystem::path &path);

}  // namespace hoarvale::texture_file
