#include "season/season.h"

#include <algorithm>
#include <cctype>

namespace hoarvale::season {

std::optional<Season> SeasonFromName(std::string_view name)
{
    for (const Season season : kSeasons)
        if (name == SeasonName(season))
            return season;
    return std::nullopt;
}

std::string SeasonChoices()
{
    std::string choices;
    for (std::size_t i = 0; i < kSeasons.size(); ++i) {
        if (i > 0)
            choices += i + 1 == kSeasons.size() ? " or " : ", ";
        choices += "'" + std::string(SeasonName(kSeasons[i])) + "'";
    }
    return choices;
}

std::optional<std::string> SeasonTextureName(std::string_view name, Season season)
{
    if (name.size() <= kSeasonLetterIndex)
        return std::nullopt;
    std::string seasonName(name);
    seasonName[kSeasonLetterIndex] = SeasonLetter(season);
    return seasonName;
}

bool HasSeasonLetter(std::string_view name)
{
    if (name.size() <= kSeasonLetterIndex)
        return false;
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[kSeasonLetterIndex])));
    if (letter == kSummerMask[kSeasonLetterIndex])
        return true;
    return std::ranges::any_of(kSeasons, [&](Season season) { return SeasonLetter(season) == letter; });
}

}  // namespace hoarvale::season
