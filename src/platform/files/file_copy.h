#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace hoarvale::platform {

// Why a copy failed: the file that could not be read or written, and the system's reason.
struct CopyFailure {
    enum class Side { Source, Destination };

    Side side = Side::Source;
    std::string file = {};
    std::error_code reason = {};

    // "Cannot open file <source>: <reason>" or "Cannot create file <destination>: <reason>".
    std::string Message() const;
};

// Copies a file as the system's file copy does: with failIfExists false an existing destination is replaced. The
// copy goes into a temporary file beside the destination that takes the destination's name only when complete, so a
// failed copy never leaves a half-written file and never harms an existing one. Returns nothing when it succeeded.
[[nodiscard]] std::optional<CopyFailure> FileCopy(const std::string &existingFile, const std::string &newFile,
                                                  bool failIfExists);

}  // namespace hoarvale::platform
