/*
 * Reads the size, layout and colour facts out of the first bytes of a BMP file, checking the
 * length before each group of fields is read.
 */
#include "bmp/bmp_header.h"

namespace hoarvale::bmp {

std::uint32_t Little(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count)
{
    std::uint32_t value = 0;
    // Runs from the last byte to the first, so the bytes 36 28 00 00 (hex) give 0x2836.
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[offset + i];
    return value;
}

std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> bytes)
{
    // 18 bytes reach the end of the size field at offset 14.
    if (bytes.size() < kFileHeaderBytes + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    BmpHeader header;
    header.pixelsAt = Little(bytes, 10, 4);
    header.infoBytes = Little(bytes, kFileHeaderBytes, 4);
    if (header.infoBytes == kCoreHeaderBytes) {
        if (bytes.size() < kFileHeaderBytes + kCoreHeaderBytes)
            return std::nullopt;
        // Two bytes give 0 to 65535, so never a negative height.
        header.width = static_cast<std::int32_t>(Little(bytes, 18, 2));
        header.height = static_cast<std::int32_t>(Little(bytes, 20, 2));
        header.planes = Little(bytes, 22, 2);
        header.bits = Little(bytes, 24, 2);
        return header;
    }
    if (bytes.size() < kFileHeaderBytes + kInfoHeaderBytes)
        return std::nullopt;
    // The cast makes FF FF FF FF (hex) -1.
    header.width = static_cast<std::int32_t>(Little(bytes, 18, 4));
    header.height = static_cast<std::int32_t>(Little(bytes, 22, 4));
    header.planes = Little(bytes, 26, 2);
    header.bits = Little(bytes, 28, 2);
    header.compression = Little(bytes, 30, 4);
    header.coloursUsed = Little(bytes, 46, 4);
    return header;
}

}  // namespace hoarvale::bmp
