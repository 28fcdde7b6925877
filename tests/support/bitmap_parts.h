#pragma once

#include "bitmap8.h"
#include "support/bytes.h"

// Helpers for tables of bitmap files made from their parts (tools::BitmapParts), broken or not.
namespace hoarvale::testing {

// The file of the parts after a change to them, for a row of a table that differs from a good file in one thing.
template <typename Change>
Bytes Encoded(tools::BitmapParts parts, Change change)
{
    change(parts);
    return tools::EncodeBitmap(parts);
}

using tools::BottomUpRows;

// A 16-bit bitmap with bit masks where an 8-bit texture has its colour table: it loads, but the masks its season
// results get in place of colours are no bitmap's.
inline Bytes BitMaskedTexture()
{
    tools::BitmapParts parts;
    parts.width = 20;
    parts.height = 20;
    parts.bits = 16;
    parts.compression = 3;
    parts.masks = {0xF800, 0x07E0, 0x001F};
    parts.pixels.assign(40 * 20, 0x35);
    return tools::EncodeBitmap(parts);
}

}  // namespace hoarvale::testing
