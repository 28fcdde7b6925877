#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/bytes.h"

namespace hoarvale::testing {

// The parts of a bitmap file, written as given and never checked, so that tests can make broken files as easily as
// good ones. The core header (infoBytes 12) takes the width and height as 16-bit numbers and writes 3-byte colours.
struct BitmapParts {
    std::uint32_t infoBytes = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bits = 8;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> masks;          // Written right after the information header.
    std::vector<std::uint32_t> colours;        // 0xRRGGBB, after the masks.
    Bytes pixels;                              // As the file holds them, right after the colours.
    std::optional<std::uint32_t> pixelOffset;  // What the file header says; where the pixels are when not given.
};

Bytes EncodeBitmap(const BitmapParts &parts);

// The file of the parts after a change to them, for a row of a table that differs from a good file in one thing.
template <typename Change>
Bytes Encoded(BitmapParts parts, Change change)
{
    change(parts);
    return EncodeBitmap(parts);
}

// Pixel bytes of uncompressed rows given from the top down, as a bottom-up file holds them: the bottom row first,
// each row padded with zeros to a multiple of 4 bytes.
Bytes BottomUpRows(const std::vector<Bytes> &rowsFromTheTop);

}  // namespace hoarvale::testing
