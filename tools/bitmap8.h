#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "season/palette.h"
#include "season/texture_layout.h"

namespace hoarvale::tools {

// An 8-bit, 256-colour bitmap in memory: a colour table and one palette index per pixel, rows top to bottom.
struct Bitmap8 {
    int width = 0;
    int height = 0;
    std::array<season::PaletteEntry, season::kPaletteEntries> palette{};
    std::vector<std::uint8_t> pixels;  // width * height indices.
};

// The file bytes of a bottom-up BMP with a 54-byte header and a full colour table; rows padded to 4 bytes.
std::vector<std::uint8_t> EncodeBitmap8(const Bitmap8 &bitmap);

}  // namespace hoarvale::tools
