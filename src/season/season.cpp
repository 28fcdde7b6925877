/*
 * Maps between seasons, their words and their texture names by walking kSeasons, so the season
 * order there is also the order of the words in a message.
 */
#include "season/season.h"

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
    // Index 6 needs at least seven characters; a name of exactly six gets nothing.
    if (name.size() <= kSeasonLetterIndex)
        return std::nullopt;
    std::string seasonName(name);
    seasonName[kSeasonLetterIndex] = SeasonLetter(season);
    return seasonName;
}

}  // namespace hoarvale::season
