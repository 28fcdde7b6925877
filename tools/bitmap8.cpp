/*
 * Builds bitmap files in memory. EncodeBitmap8 turns a palette and top-down pixels into
 * BitmapParts, BottomUpRows puts the rows into file order, and EncodeBitmap writes headers, masks,
 * colours and pixels one after another. EncodeBitmap writes the fields as given without checking
 * them against each other, so agreement between them is up to the caller.
 */
#include "bitmap8.h"

#include <cstddef>

namespace hoarvale::tools {

namespace {

// Writes the low count bytes, lowest first: 2835 is 0x0B13 and becomes 13 0B 00 00. count must not
// exceed 4, as a shift by 32 is undefined.
void Put(std::vector<std::uint8_t> &bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> EncodeBitmap(const BitmapParts &parts)
{
    // A 12-byte info header has 2-byte sizes and 3-byte colours. The other branch writes 40 bytes,
    // so infoBytes must be 40 there for pixelsAt to hold; with 256 colours and no masks it is 14 +
    // 40 + 1024 = 1078.
    const bool core = parts.infoBytes == 12;
    const std::size_t entryBytes = core ? 3 : 4;
    const std::size_t pixelsAt = 14 + parts.infoBytes + 4 * parts.masks.size() + entryBytes * parts.colours.size();
    std::vector<std::uint8_t> bytes{'B', 'M'};
    bytes.reserve(pixelsAt + parts.pixels.size());
    Put(bytes, static_cast<std::uint32_t>(pixelsAt + parts.pixels.size()), 4);
    Put(bytes, 0, 4);
    // A given pixelOffset changes only this field; the pixels still follow the colours directly.
    Put(bytes, parts.pixelOffset.value_or(static_cast<std::uint32_t>(pixelsAt)), 4);
    Put(bytes, parts.infoBytes, 4);
    if (core) {
        Put(bytes, static_cast<std::uint32_t>(parts.width), 2);
        Put(bytes, static_cast<std::uint32_t>(parts.height), 2);
        Put(bytes, parts.planes, 2);
        Put(bytes, parts.bits, 2);
    } else {
        Put(bytes, static_cast<std::uint32_t>(parts.width), 4);
        Put(bytes, static_cast<std::uint32_t>(parts.height), 4);
        Put(bytes, parts.planes, 2);
        Put(bytes, parts.bits, 2);
        Put(bytes, parts.compression, 4);
        Put(bytes, static_cast<std::uint32_t>(parts.pixels.size()), 4);
        Put(bytes, 2835, 4);  // 72 dots per inch, as paint programs write it.
        Put(bytes, 2835, 4);
        Put(bytes, parts.coloursUsed, 4);
        Put(bytes, parts.importantColours, 4);
    }
    for (const std::uint32_t mask : parts.masks)
        Put(bytes, mask, 4);
    for (const std::uint32_t colour : parts.colours)
        Put(bytes, colour, static_cast<int>(entryBytes));
    bytes.insert(bytes.end(), parts.pixels.begin(), parts.pixels.end());
    return bytes;
}

std::vector<std::uint8_t> BottomUpRows(const std::vector<std::vector<std::uint8_t>> &rowsFromTheTop)
{
    std::vector<std::uint8_t> bytes;
    for (auto row = rowsFromTheTop.rbegin(); row != rowsFromTheTop.rend(); ++row) {
        bytes.insert(bytes.end(), row->begin(), row->end());
        // Pads each row to a multiple of 4: a row of 5 gets 3 zeros. The outer % 4 keeps a row of
        // 8 from getting 4.
        bytes.resize(bytes.size() + (4 - row->size() % 4) % 4, 0);
    }
    return bytes;
}

std::vector<std::uint8_t> EncodeBitmap8(const Bitmap8 &bitmap)
{
    BitmapParts parts;
    parts.width = bitmap.width;
    parts.height = bitmap.height;
    parts.coloursUsed = season::kPaletteEntries;
    parts.importantColours = season::kPaletteEntries;
    parts.colours.reserve(season::kPaletteEntries);
    // Blue sits in the lowest byte, so Put writes blue, green, red, reserved.
    for (const season::PaletteEntry &entry : bitmap.palette)
        parts.colours.push_back(static_cast<std::uint32_t>(entry.reserved) << 24 |
                                static_cast<std::uint32_t>(entry.red) << 16 |
                                static_cast<std::uint32_t>(entry.green) << 8 | entry.blue);
    std::vector<std::vector<std::uint8_t>> rows;
    const auto width = static_cast<std::size_t>(bitmap.width);
    // Needs at least width * height pixels, top row first, and sizes that are not negative, since
    // nothing here checks the iterators.
    for (std::size_t row = 0; row < static_cast<std::size_t>(bitmap.height); ++row)
        rows.emplace_back(bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(row * width),
                          bitmap.pixels.begin() + static_cast<std::ptrdiff_t>((row + 1) * width));
    parts.pixels = BottomUpRows(rows);
    return EncodeBitmap(parts);
}

}  // namespace hoarvale::tools
