#include "season/season.h"

namespace hoarvale::season {

std::optional<Season> SeasonFromName(std::string_view name)
{
    if (name == SeasonName(Season::Winter))
        return Season::Winter;
    if (name == SeasonName(Season::Fall))
        return Season::Fall;
    return std::nullopt;
}

std::optional<std::string> SeasonTextureName(std::string_view name, Season season)
{
    if (name.size() <= kSeasonLetterIndex)
        return std::nullopt;
    std::string seasonName(name);
    seasonName[kSeasonLetterIndex] = SeasonLetter(season);
    return seasonName;
}

}  // namespace hoarvale::season
