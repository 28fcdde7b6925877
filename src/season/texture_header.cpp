/*
 * Checks a texture's first bytes against the layout the rewrite assumes and returns the first
 * difference found, so the order of the tests decides which one is named.
 */
#include "season/texture_header.h"

#include "bmp/bmp_header.h"
#include "season/texture_layout.h"

namespace hoarvale::season {

namespace {

constexpr std::uint32_t kFullTable = 256;

}  // namespace

std::optional<std::string> TextureMismatch(std::span<const std::uint8_t> firstBytes)
{
    // Too few bytes for the header give the same answer as a header that cannot be read.
    const std::optional<bmp::BmpHeader> header =
        firstBytes.size() < kHeaderBytes ? std::nullopt : bmp::ReadBmpHeader(firstBytes);
    if (!header)
        return "not a bitmap";
    if (header->infoBytes != bmp::kInfoHeaderBytes)
        return "a bitmap whose colour table does not start at byte 54";
    if (header->bits != 8)
        return "a " + std::to_string(header->bits) + "-bit bitmap";
    // A count of 0 passes as the full table of 256.
    if (header->coloursUsed != 0 && header->coloursUsed != kFullTable)
        return "an 8-bit bitmap with " + std::to_string(header->coloursUsed) + " colours, not 256";
    if (header->pixelsAt < kPixelOffset)
        return "an 8-bit bitmap whose pixels start inside the 256-entry colour table";
    return std::nullopt;
}

}  // namespace hoarvale::season
