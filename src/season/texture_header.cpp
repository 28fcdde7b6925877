/*
 * Compares the header fields the rewrite relies on with the expected layout and words the first
 * difference it meets, so a file with several gets only one description. The size check comes
 * first because it makes every later offset readable.
 */
#include "season/texture_header.h"

#include "season/texture_layout.h"

namespace hoarvale::season {

namespace {

constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kFullTable = 256;

// Starts at the last byte, the most significant one: bytes 0x36 0x04 give 0x0436, which is 1078.
std::uint32_t Little(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[offset + i];
    return value;
}

}  // namespace

std::optional<std::string> TextureMismatch(std::span<const std::uint8_t> firstBytes)
{
    if (firstBytes.size() < kHeaderBytes || firstBytes[0] != 'B' || firstBytes[1] != 'M')
        return "not a bitmap";
    if (Little(firstBytes, 14, 4) != kInfoHeaderBytes)
        return "a bitmap whose colour table does not start at byte 54";
    if (const std::uint32_t bits = Little(firstBytes, 28, 2); bits != 8)
        return "a " + std::to_string(bits) + "-bit bitmap";
    // A colour count of 0 is the format's way of saying the full table, so it passes as 256 does.
    if (const std::uint32_t colours = Little(firstBytes, 46, 4); colours != 0 && colours != kFullTable)
        return "an 8-bit bitmap with " + std::to_string(colours) + " colours, not 256";
    if (Little(firstBytes, 10, 4) < kPixelOffset)
        return "an 8-bit bitmap whose pixels start inside the 256-entry colour table";
    return std::nullopt;
}

}  // namespace hoarvale::season
