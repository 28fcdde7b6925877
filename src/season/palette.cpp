#include "season/palette.h"

#include <algorithm>

namespace hoarvale::season {

bool IsBluish(const PaletteEntry &entry)
{
    return entry.blue > entry.red && entry.blue > entry.green;
}

namespace {

// Beyond this the first fall step holds every channel at a limit and the second keeps or moves it to a limit, so a
// larger adjustment gives the same entry; held here, every step fits in an int.
constexpr std::int32_t kFallReach = 512;

int Held(int value)
{
    return std::clamp(value, 0, 255);
}

// The entry rules, written here once and inlined into the loop over a whole colour table, which the batch runs for
// every texture it writes.
[[gnu::always_inline]] inline void Winter(PaletteEntry &entry, std::int32_t threshold, SnowGenerator &snow)
{
    if (IsBluish(entry))
        return;
    const int red = std::min(entry.red + 30, 255);
    const int green = std::min(entry.green + 30, 255);
    const int blue = std::min(entry.blue + 30, 255);
    if ((red + green + blue) / 3 > threshold) {
        const auto grey = static_cast<std::uint8_t>(255 - snow.Draw() % 20);
        entry.red = entry.green = entry.blue = grey;
        return;
    }
    entry.red = static_cast<std::uint8_t>(red);
    entry.green = static_cast<std::uint8_t>(green);
    entry.blue = static_cast<std::uint8_t>(blue);
}

[[gnu::always_inline]] inline void Fall(PaletteEntry &entry, std::int32_t adjustment)
{
    if (IsBluish(entry))
        return;
    const int a = std::clamp(adjustment, -kFallReach, kFallReach);
    entry.red = static_cast<std::uint8_t>(Held(Held(entry.red + 2 * a) + a));
    entry.green = static_cast<std::uint8_t>(Held(Held(entry.green + 2 * a) - a));
    entry.blue = static_cast<std::uint8_t>(Held(Held(entry.blue + 2 * a) - a));
}

}  // namespace

void WinterTransform(PaletteEntry &entry, std::int32_t threshold, SnowGenerator &snow)
{
    Winter(entry, threshold, snow);
}

void FallTransform(PaletteEntry &entry, std::int32_t adjustment)
{
    Fall(entry, adjustment);
}

void TransformPalette(std::span<std::uint8_t> palette, Season season, std::int32_t number, SnowGenerator &snow)
{
    const auto each = [palette](auto &&transform) {
        for (std::size_t offset = 0; offset + 4 <= palette.size(); offset += 4) {
            PaletteEntry entry{palette[offset], palette[offset + 1], palette[offset + 2], palette[offset + 3]};
            transform(entry);
            palette[offset] = entry.blue;
            palette[offset + 1] = entry.green;
            palette[offset + 2] = entry.red;
        }
    };
    switch (season) {
    case Season::Winter:
        each([number, &snow](PaletteEntry &entry) { Winter(entry, number, snow); });
        return;
    case Season::Fall:
        each([number](PaletteEntry &entry) { Fall(entry, number); });
        return;
    }
}

}  // namespace hoarvale::season
