#include "season/texture_rewrite.h"

#include <algorithm>

#include "season/palette.h"

namespace hoarvale::season {

std::size_t RewriteTextureFront(std::span<std::uint8_t> front, std::size_t count, Season season, std::int32_t number,
                                SnowGenerator &snow)
{
    if (count < kPixelOffset) {
        std::fill(front.begin() + static_cast<std::ptrdiff_t>(count), front.begin() + kPixelOffset, 0);
        count = kPixelOffset;
    }
    TransformPalette(front.subspan<kHeaderBytes, kPaletteBytes>(), season, number, snow);
    return count;
}

void RewriteTextureBytes(std::vector<std::uint8_t> &texture, Season season, std::int32_t number, SnowGenerator &snow)
{
    const std::size_t count = texture.size();
    texture.resize(std::max(count, kPixelOffset));
    RewriteTextureFront(texture, count, season, number, snow);
}

}  // namespace hoarvale::season
