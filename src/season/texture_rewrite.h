#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "season.h"
#include "snow.h"
#include "texture_layout.h"

namespace hoarvale {

enum class RewriteFailure {
    SourceUnreadable,  // Nothing was written.
    TargetUnwritable,  // Nothing was written.
    TargetIsSource,    // Nothing was written: the source would have been emptied before it was read.
    ReadFailed,        // The source failed part way; the target holds what was read before.
    WriteFailed,       // The target may be incomplete.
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
// Winter draws its snow greys from the given generator, which runs on. Returns nothing when the target was written.
std::optional<RewriteError> RewriteTexture(const std::filesystem::path &source, const std::filesystem::path &target,
                                           Season season, std::int32_t number, SnowGenerator &snow);

}  // namespace hoarvale
