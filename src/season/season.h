#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hoarvale::season {

// The two seasons a summer texture can be turned into.
enum class Season { Winter, Fall };

// The letter that replaces 's' at index 6 of a texture name.
constexpr char SeasonLetter(Season season)
{
    return season == Season::Winter ? 'w' : 'f';
}

// Where a texture name carries its season's letter.
inline constexpr std::size_t kSeasonLetterIndex = 6;

// The name of a texture's season variant: the name with the letter at index 6 replaced by the season's letter, so
// "010203s1.bmp" becomes "010203w1.bmp". Nothing for a name too short to carry the letter.
std::optional<std::string> SeasonTextureName(std::string_view name, Season season);

constexpr std::string_view SeasonName(Season season)
{
    return season == Season::Winter ? "winter" : "fall";
}

// "winter" or "fall", as typed on a command line; anything else is no season.
std::optional<Season> SeasonFromName(std::string_view name);

}  // namespace hoarvale::season
