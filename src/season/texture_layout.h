#pragma once

#include <cstddef>
#include <cstdint>

#include "season/palette.h"

namespace hoarvale::season {

// File layout of a texture as the rewrite sees it: header, colour table, then everything else.
inline constexpr std::size_t kHeaderBytes = 54;
inline constexpr std::size_t kPixelOffset = kHeaderBytes + kPaletteBytes;
static_assert(kPixelOffset == 1078);

// The largest texture a conversion takes. Textures are a few hundred kilobytes; this leaves room for large ones and
// keeps a source that was never a texture from producing gigabytes.
inline constexpr std::uintmax_t kMaxTextureBytes = 64 * 1024 * 1024;

}  // namespace hoarvale::season
