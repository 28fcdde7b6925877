#pragma once

#include <cstdint>
#include <vector>

#include "bitmap8.h"

namespace hoarvale::bench {

// The file bytes of a 256x256 8-bit texture with a full colour table, every index in use and 0xFF bytes among its
// pixels, as the benchmarks time it.
inline std::vector<std::uint8_t> BenchTexture()
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 256;
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        bitmap.palette[i] =
            season::PaletteEntry{static_cast<std::uint8_t>(v / 2), v, static_cast<std::uint8_t>(255 - v), 0};
    }
    bitmap.pixels.resize(256 * 256);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = static_cast<std::uint8_t>(i * 31 / 7);
    return tools::EncodeBitmap8(bitmap);
}

}  // namespace hoarvale::bench
