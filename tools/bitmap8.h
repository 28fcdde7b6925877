#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "season/palette.h"
#include "season/texture_layout.h"

namespace hoarvale::tools {

// The parts of a bitmap file, written as given and never checked: the tools write good files with them, the tests
// broken ones as easily. The core header (infoBytes 12) takes the width and height as 16-bit numbers and writes
// 3-byte colours.
struct BitmapParts {
    std::uint32_t infoBytes = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bits = 8;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t importantColours = 0;
    std::vector<std::uint32_t> masks;          // Written right after the information header.
    std::vector<std::uint32_t> colours;        // 0xRRGGBB, after the masks; 4-byte colours end with the top byte.
    std::vector<std::uint8_t> pixels;          // As the file holds them, right after the colours.
    std::optional<std::uint32_t> pixelOffset;  // What the file header says; where the pixels are when not given.
};

// The file bytes of the parts, in the order the format lays them out.
std::vector<std::uint8_t> EncodeBitmap(const BitmapParts &parts);

// Pixel bytes of uncompressed rows given from the top down, as a bottom-up file holds them: the bottom row first,
// each row padded with zeros to a multiple of 4 bytes.
std::vector<std::uint8_t> BottomUpRows(const std::vector<std::vector<std::uint8_t>> &rowsFromTheTop);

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
