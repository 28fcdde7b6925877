#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hoarvale::season {

// The seasons a summer texture can be turned into. Every choice between them is a switch that names each one, so
// a season added here fails to compile wherever it is not handled yet.
enum class Season { Winter, Fall };

// Every season, in the order a selection converts them.
inline constexpr std::array kSeasons{Season::Winter, Season::Fall};

// Where the season stands in kSeasons: what tables of one entry a season are indexed by.
constexpr std::size_t SeasonIndex(Season season)
{
    std::size_t index = 0;
    while (index < kSeasons.size() && kSeasons[index] != season)
        ++index;
    return index;
}

// The letter that replaces 's' at index 6 of a texture name.
constexpr char SeasonLetter(Season season)
{
    switch (season) {
    case Season::Winter:
        return 'w';
    case Season::Fall:
        return 'f';
    }
    return '\0';
}

// The season's word, as typed on a command line and printed in reports.
constexpr std::string_view SeasonName(Season season)
{
    switch (season) {
    case Season::Winter:
        return "winter";
    case Season::Fall:
        return "fall";
    }
    return {};
}

// The number a season's texture is converted with when none is stored or given: winter's snow threshold, fall's
// adjustment.
constexpr std::int32_t DefaultNumber(Season season)
{
    switch (season) {
    case Season::Winter:
        return 70;
    case Season::Fall:
        return 12;
    }
    return 0;
}

// Where a texture name carries its season's letter.
inline constexpr std::size_t kSeasonLetterIndex = 6;

// The names of the summer textures, as the source list and the command line's list find them: 's' where the
// season's letter goes.
inline constexpr std::string_view kSummerMask = "0?0?0?s?.bmp";
static_assert(kSummerMask[kSeasonLetterIndex] == 's');

// The name of a texture's season variant: the name with the letter at index 6 replaced by the season's letter, so
// "010203s1.bmp" becomes "010203w1.bmp". Nothing for a name too short to carry the letter.
std::optional<std::string> SeasonTextureName(std::string_view name, Season season);

// Whether the name carries a season's letter, or summer's 's', at index 6, in either case: a texture name whose
// season variant can be named without writing over another character.
bool HasSeasonLetter(std::string_view name);

// A season's word, as typed on a command line; anything else is no season.
std::optional<Season> SeasonFromName(std::string_view name);

// The seasons' words for a message, each in quotes: "'winter' or 'fall'".
std::string SeasonChoices();

// The letters HasSeasonLetter takes, summer's first, for a message, each in quotes: "'s', 'w' or 'f'".
std::string SeasonLetterChoices();

}  // namespace hoarvale::season
