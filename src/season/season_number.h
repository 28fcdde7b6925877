#pragma once

#include <array>
#include <cstdint>

#include "season/season.h"

namespace hoarvale::season {

// The numbers of a selection's conversions, one a season in the order of kSeasons, each its season's default until
// it is set.
struct SeasonNumbers {
    std::array<std::int32_t, kSeasons.size()> numbers = Defaults();

    // The number a season's conversion takes, to read or to set.
    constexpr std::int32_t Of(Season season) const { return numbers[SeasonIndex(season)]; }
    constexpr std::int32_t &Of(Season season) { return numbers[SeasonIndex(season)]; }

private:
    static constexpr std::array<std::int32_t, kSeasons.size()> Defaults()
    {
        std::array<std::int32_t, kSeasons.size()> defaults{};
        for (const Season season : kSeasons)
            defaults[SeasonIndex(season)] = DefaultNumber(season);
        return defaults;
    }
};

// A season's integer from a field's number: truncated toward zero. Values beyond the 32-bit range are held at
// its ends and a NaN counts as 0, so no input can make the conversion undefined.
std::int32_t SeasonInteger(double number);

}  // namespace hoarvale::season
