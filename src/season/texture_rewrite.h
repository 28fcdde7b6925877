#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "season/season.h"
#include "season/snow.h"
#include "season/texture_layout.h"

namespace hoarvale::season {

// Rewrites the front of a texture of which the first `count` bytes were read into `front`, which holds at least the
// header and the colour table (kPixelOffset bytes): a short source reads as padded with zeros, so nothing of an
// earlier texture can leak into this one. Winter draws its snow greys from the given generator, which runs on.
// Returns how many bytes of the result are in `front`.
std::size_t RewriteTextureFront(std::span<std::uint8_t> front, std::size_t count, Season season, std::int32_t number,
                                SnowGenerator &snow);

// The rewrite of a whole texture held in memory: the header kept, the colour table rewritten entry by entry, the
// rest kept. A texture shorter than the colour table's end grows to it, padded with zeros.
void RewriteTextureBytes(std::vector<std::uint8_t> &texture, Season season, std::int32_t number, SnowGenerator &snow);

}  // namespace hoarvale::season
