#pragma once

#include "batch/selection.h"

namespace hoarvale::app {

// Raises the platform's exception for a texture that cannot be selected: EFOpenError for a file that cannot be opened
// or is too large, EReadError or EInvalidGraphic for one that is no bitmap, each with the error's message.
[[noreturn]] void RaiseSelectionError(const batch::SelectionError &error);

}  // namespace hoarvale::app
