#pragma once

#include <cstdint>

#include "season/season.h"

namespace hoarvale::season {

// The numbers a texture is converted with when none are stored or given.
inline constexpr std::int32_t kDefaultWinter = 70;
inline constexpr std::int32_t kDefaultFall = 12;

// The numbers of a selection's conversions, one a season.
struct SeasonNumbers {
    std::int32_t winter = kDefaultWinter;  // The winter threshold.
    std::int32_t fall = kDefaultFall;      // The fall adjustment.

    // The number a season's conversion takes, to read or to set; SeasonNumbers{}.Of(season) is its default.
    constexpr std::int32_t Of(Season season) const { return this->*Member(season); }
    constexpr std::int32_t &Of(Season season) { return this->*Member(season); }

private:
    static constexpr std::int32_t SeasonNumbers::*Member(Season season)
    {
        switch (season) {
        case Season::Winter:
            return &SeasonNumbers::winter;
        case Season::Fall:
            return &SeasonNumbers::fall;
        }
        return &SeasonNumbers::winter;
    }
};

// A season's integer from a field's number: truncated toward zero. Values beyond the 32-bit range are held at
// its ends and a NaN counts as 0, so no input can make the conversion undefined.
std::int32_t SeasonInteger(double number);

}  // namespace hoarvale::season
