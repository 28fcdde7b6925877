#include "season/texture_rewrite.h"

#include <algorithm>

#include "season/palette.h"

namespace hoarvale::season {

void RewriteTextureBytes(std::vector<std::uint8_t> &texture, Season season, std::int32_t number, SnowGenerator &snow)
{
    // Grown with zeros, so nothing of an earlier texture can leak into this one.
    texture.resize(std::max(texture.size(), kPixelOffset));
    TransformPalette(std::span(texture).subspan<kHeaderBytes, kPaletteBytes>(), season, number, snow);
}

}  // namespace hoarvale::season
