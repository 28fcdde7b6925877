#pragma once

#include <string>

namespace hoarvale::platform {

// Copies a file as the system's file copy does: with failIfExists false an existing destination is replaced. The
// copy goes into a temporary file beside the destination that takes the destination's name only when complete, so a
// failed copy never leaves a half-written file and never harms an existing one. Returns whether it succeeded.
bool FileCopy(const std::string &existingFile, const std::string &newFile, bool failIfExists);

}  // namespace hoarvale::platform
