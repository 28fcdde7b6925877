#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The facts a BMP file's headers state, read in one place for the season's check of a texture and the platform's
// decoder. Standard library only.
namespace hoarvale::bmp {

inline constexpr std::size_t kFileHeaderBytes = 14;
inline constexpr std::size_t kCoreHeaderBytes = 12;  // The oldest information header, of 16-bit sizes.
inline constexpr std::size_t kInfoHeaderBytes = 40;

struct BmpHeader {
    std::uint32_t pixelsAt = 0;   // Where the pixels start in the file.
    std::uint32_t infoBytes = 0;  // The information header's size, which tells its layout.
    std::int32_t width = 0;
    std::int32_t height = 0;  // Negative for rows from the top down; a core header's rows always run upwards.
    std::uint32_t planes = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;  // 0 in a core header, which has none.
    std::uint32_t coloursUsed = 0;  // 0, a full table for the bit count, in a core header.
};

// The little-endian number of `count` (at most 4) bytes at the offset, which the bytes must reach.
std::uint32_t Little(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count);

// The headers of a file that starts with "BM": those of a core header when the information header's size says so,
// else those of the 40-byte information header, with which every later one starts. None when the bytes do not start
// with "BM" or are too few to hold the headers read.
std::optional<BmpHeader> ReadBmpHeader(std::span<const std::uint8_t> bytes);

}  // namespace hoarvale::bmp
