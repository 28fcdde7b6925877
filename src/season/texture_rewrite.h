#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "season/season.h"
#include "season/snow.h"
#include "season/texture_layout.h"

namespace hoarvale::season {

// The rewrite of a texture's bytes held in memory from its start (all of them, or as many as hold its header and
// colour table): the header kept, the colour table rewritten entry by entry, the rest kept. A texture shorter than
// the colour table's end grows to it, padded with zeros. Winter draws its snow greys from the given generator, which
// runs on.
void RewriteTextureBytes(std::vector<std::uint8_t> &texture, Season season, std::int32_t number, SnowGenerator &snow);

}  // namespace hoarvale::season
