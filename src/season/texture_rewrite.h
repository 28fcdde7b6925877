#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "season.h"
#include "snow.h"
#include "texture_layout.h"

namespace hoarvale {

// The largest source a conversion reads. Textures are a few hundred kilobytes; this leaves room for large ones and
// keeps a source that was never a texture from producing gigabytes.
inline constexpr std::uintmax_t kMostTextureBytes = 64 * 1024 * 1024;

// On every failure the target is left exactly as it was, or not created.
enum class RewriteFailure {
    SourceUnreadable,
    SourceNotAFile,    // A folder, device or pipe: only regular files are textures.
    SourceTooLarge,    // Beyond kMostTextureBytes.
    TargetUnwritable,
    TargetIsSource,    // The source would have been replaced before it was read.
    ReadFailed,        // The source failed part way.
    WriteFailed,       // The target could not be written completely.
};

struct RewriteError {
    RewriteFailure failure = RewriteFailure::SourceUnreadable;
    std::filesystem::path file;
    std::error_code reason;

    // One line naming the file and the reason, for people.
    std::string Describe() const;
};

// Writes the season's variant of one texture: the header copied, the colour table rewritten entry by entry, the
// rest copied to the end of the source. A source shorter than the colour table's end reads as padded with zeros.
// Winter draws its snow greys from the given generator, which runs on. The target is replaced as a whole once it is
// complete (see platform::ReplacementFile). Returns nothing when the target was written.
std::optional<RewriteError> RewriteTexture(const std::filesystem::path &source, const std::filesystem::path &target,
                                           Season season, std::int32_t number, SnowGenerator &snow);

// The same rewrite of a whole texture held in memory, for callers that have read it already: the bytes become
// exactly what RewriteTexture would write for a source holding them, drawing the same snow.
void RewriteTextureBytes(std::vector<std::uint8_t> &texture, Season season, std::int32_t number,
                         SnowGenerator &snow);

}  // namespace hoarvale
