#include "bitmap8.h"

#include <cstring>

namespace hoarvale::tools {

namespace {

void Put(std::vector<std::uint8_t> &bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> EncodeBitmap(const BitmapParts &parts)
{
    const bool core = parts.infoBytes == 12;
    const std::size_t entryBytes = core ? 3 : 4;
    const std::size_t pixelsAt = 14 + parts.infoBytes + 4 * parts.masks.size() + entryBytes * parts.colours.size();
    std::vector<std::uint8_t> bytes{'B', 'M'};
    bytes.reserve(pixelsAt + parts.pixels.size());
    Put(bytes, static_cast<std::uint32_t>(pixelsAt + parts.pixels.size()), 4);
    Put(bytes, 0, 4);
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

std::vector<std::uint8_t> EncodeBitmap8(const Bitmap8 &bitmap)
{
    BitmapParts parts;
    parts.width = bitmap.width;
    parts.height = bitmap.height;
    parts.coloursUsed = season::kPaletteEntries;
    parts.importantColours = season::kPaletteEntries;
    parts.colours.reserve(season::kPaletteEntries);
    for (const season::PaletteEntry &entry : bitmap.palette)
        parts.colours.push_back(static_cast<std::uint32_t>(entry.reserved) << 24 |
                                static_cast<std::uint32_t>(entry.red) << 16 |
                                static_cast<std::uint32_t>(entry.green) << 8 | entry.blue);
    // Bottom-up: the last row of the picture comes first in the file, each row padded with zeros to 4 bytes.
    const std::size_t stride = (static_cast<std::size_t>(bitmap.width) + 3) / 4 * 4;
    parts.pixels.assign(stride * static_cast<std::size_t>(bitmap.height), 0);
    for (int row = 0; row < bitmap.height; ++row) {
        const std::uint8_t *source = bitmap.pixels.data() + static_cast<std::size_t>(row) * bitmap.width;
        std::uint8_t *target = parts.pixels.data() + (bitmap.height - 1 - row) * stride;
        std::memcpy(target, source, static_cast<std::size_t>(bitmap.width));
    }
    return EncodeBitmap(parts);
}

}  // namespace hoarvale::tools
