#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "season/season.h"
#include "season/snow.h"

namespace hoarvale::season {

// One colour-table entry, in the byte order of the file.
struct PaletteEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;

    friend bool operator==(const PaletteEntry &, const PaletteEntry &) = default;
};

inline constexpr std::size_t kPaletteEntries = 256;
inline constexpr std::size_t kPaletteBytes = kPaletteEntries * 4;

// Water and sky stay as they are in every season: blue strictly above both red and green.
bool IsBluish(const PaletteEntry &entry);

// Brightens the entry by 30 and turns it to snow when its mean exceeds the threshold; draws only for snow.
void WinterTransform(PaletteEntry &entry, std::int32_t threshold, SnowGenerator &snow);

// Warms the entry: red up by up to 3A, green and blue by up to 2A and then down by A.
void FallTransform(PaletteEntry &entry, std::int32_t adjustment);

// Rewrites a colour table in place, entries in index order: every whole 4-byte entry the span holds. How long a
// texture's table is, is its layout's to say (texture_layout.h), not the entries' rules.
void TransformPalette(std::span<std::uint8_t> palette, Season season, std::int32_t number, SnowGenerator &snow);

}  // namespace hoarvale::season
