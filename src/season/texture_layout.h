#pragma once

#include <cstddef>

#include "palette.h"

namespace hoarvale {

// File layout of a texture as the rewrite sees it: header, colour table, then everything else.
inline constexpr std::size_t kHeaderBytes = 54;
inline constexpr std::size_t kPixelOffset = kHeaderBytes + kPaletteBytes;
static_assert(kPixelOffset == 1078);

}  // namespace hoarvale
