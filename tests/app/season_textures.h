#pragma once

// Small textures for the window tests, and what the window's conversions make of them.

#include <QColor>
#include <cstdint>
#include <span>
#include <vector>

#include "bitmap8.h"
#include "season/palette.h"
#include "season/snow.h"
#include "season/texture_layout.h"

namespace hoarvale::app::testing_window {

using Bytes = std::vector<std::uint8_t>;

// A small texture whose palette has no bluish entry, so that both seasons change every entry the pixels use.
inline tools::Bitmap8 Texture(std::uint8_t shade)
{
    tools::Bitmap8 bitmap;
    bitmap.width = 5;
    bitmap.height = 3;
    for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        bitmap.palette[i] = {static_cast<std::uint8_t>(level / 4), level, static_cast<std::uint8_t>(255 - level / 2),
                             0};
    }
    for (int i = 0; i < bitmap.width * bitmap.height; ++i)
        bitmap.pixels.push_back(static_cast<std::uint8_t>(shade + i * 17));
    return bitmap;
}

// The colours of the colour table in the file's bytes, as Qt gives them.
inline std::vector<QRgb> Colours(const Bytes &file)
{
    std::vector<QRgb> colours;
    for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
        const std::size_t at = season::kHeaderBytes + 4 * i;
        colours.push_back(qRgb(file[at + 2], file[at + 1], file[at]));
    }
    return colours;
}

// The file a conversion of the season makes from the texture, with the window's snow sequence replayed.
inline Bytes Converted(const Bytes &source, season::Season season, std::int32_t number, season::SnowGenerator &snow)
{
    Bytes result = source;
    season::TransformPalette(
        std::span<std::uint8_t, season::kPaletteBytes>(result.data() + season::kHeaderBytes, season::kPaletteBytes),
        season, number, snow);
    return result;
}

}  // namespace hoarvale::app::testing_window
