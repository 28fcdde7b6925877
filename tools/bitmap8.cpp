#include "bitmap8.h"

#include <cstring>

namespace hoarvale::tools {

namespace {

void Put16(std::vector<std::uint8_t> &bytes, std::size_t offset, std::uint32_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t> &bytes, std::size_t offset, std::uint32_t value)
{
    Put16(bytes, offset, value & 0xFFFF);
    Put16(bytes, offset + 2, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBitmap8(const Bitmap8 &bitmap)
{
    const std::size_t stride = (static_cast<std::size_t>(bitmap.width) + 3) / 4 * 4;
    const std::size_t imageBytes = stride * static_cast<std::size_t>(bitmap.height);
    std::vector<std::uint8_t> bytes(season::kPixelOffset + imageBytes, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(bytes, 10, season::kPixelOffset);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(bitmap.width));
    Put32(bytes, 22, static_cast<std::uint32_t>(bitmap.height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, 8);
    Put32(bytes, 34, static_cast<std::uint32_t>(imageBytes));
    Put32(bytes, 38, 2835);  // 72 dots per inch, as paint programs write it.
    Put32(bytes, 42, 2835);
    Put32(bytes, 46, 256);
    Put32(bytes, 50, 256);
    for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
        const season::PaletteEntry &entry = bitmap.palette[i];
        std::uint8_t *out = bytes.data() + season::kHeaderBytes + i * 4;
        out[0] = entry.blue;
        out[1] = entry.green;
        out[2] = entry.red;
        out[3] = entry.reserved;
    }
    // Bottom-up: the last row of the picture comes first in the file.
    for (int row = 0; row < bitmap.height; ++row) {
        const std::uint8_t *source = bitmap.pixels.data() + static_cast<std::size_t>(row) * bitmap.width;
        std::uint8_t *target = bytes.data() + season::kPixelOffset + (bitmap.height - 1 - row) * stride;
        std::memcpy(target, source, static_cast<std::size_t>(bitmap.width));
    }
    return bytes;
}

}  // namespace hoarvale::tools
