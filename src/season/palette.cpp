#include "palette.h"

#include <algorithm>

namespace hoarvale::season {

namespace {

std::uint8_t Held(std::int64_t value)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

}  // namespace

bool IsBluish(const PaletteEntry &entry)
{
    return entry.blue > entry.red && entry.blue > entry.green;
}

void WinterTransform(PaletteEntry &entry, std::int32_t threshold, SnowGenerator &snow)
{
    if (IsBluish(entry))
        return;
    const std::uint8_t red = Held(entry.red + 30);
    const std::uint8_t green = Held(entry.green + 30);
    const std::uint8_t blue = Held(entry.blue + 30);
    const int mean = (red + green + blue) / 3;
    if (mean > threshold) {
        const auto grey = static_cast<std::uint8_t>(255 - snow.Draw() % 20);
        entry.red = entry.green = entry.blue = grey;
        return;
    }
    entry.red = red;
    entry.green = green;
    entry.blue = blue;
}

void FallTransform(PaletteEntry &entry, std::int32_t adjustment)
{
    if (IsBluish(entry))
        return;
    // 64-bit steps: an adjustment near the 32-bit limits must not overflow before it is held.
    const std::int64_t a = adjustment;
    entry.red = Held(entry.red + 2 * a);
    entry.green = Held(entry.green + 2 * a);
    entry.blue = Held(entry.blue + 2 * a);
    entry.red = Held(entry.red + a);
    entry.green = Held(entry.green - a);
    entry.blue = Held(entry.blue - a);
}

void TransformPalette(std::span<std::uint8_t, kPaletteBytes> palette, Season season, std::int32_t number,
                      SnowGenerator &snow)
{
    for (std::size_t offset = 0; offset < kPaletteBytes; offset += 4) {
        PaletteEntry entry{palette[offset], palette[offset + 1], palette[offset + 2], palette[offset + 3]};
        if (season == Season::Winter)
            WinterTransform(entry, number, snow);
        else
            FallTransform(entry, number);
        palette[offset] = entry.blue;
        palette[offset + 1] = entry.green;
        palette[offset + 2] = entry.red;
    }
}

}  // namespace hoarvale::season
