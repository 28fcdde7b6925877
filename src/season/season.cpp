/*
 * Translates between seasons, their words and the names of their texture files, and words the
 * valid choices for messages. The functions loop over kSeasons and take letters from SeasonLetter,
 * so parsing and message texts follow that list. SeasonTextureName checks only the length;
 * HasSeasonLetter tells beforehand whether the character it overwrites is a season's letter.
 */
#include "season/season.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace hoarvale::season {

std::optional<Season> SeasonFromName(std::string_view name)
{
    for (const Season season : kSeasons)
        if (name == SeasonName(season))
            return season;
    return std::nullopt;
}

namespace {

// The words in quotes, with commas between them and "or" before the last.
std::string Choices(const std::vector<std::string> &words)
{
    std::string choices;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Of three words, the second follows ", " and the third " or "; a single word gets no
        // separator.
        if (i > 0)
            choices += i + 1 == words.size() ? " or " : ", ";
        choices += "'" + words[i] + "'";
    }
    return choices;
}

}  // namespace

std::string SeasonChoices()
{
    std::vector<std::string> words;
    for (const Season season : kSeasons)
        words.emplace_back(SeasonName(season));
    return Choices(words);
}

std::string SeasonLetterChoices()
{
    std::vector<std::string> letters{std::string(1, kSummerMask[kSeasonLetterIndex])};
    for (const Season season : kSeasons)
        letters.emplace_back(1, SeasonLetter(season));
    return Choices(letters);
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
    // tolower is undefined for negative values other than EOF, hence the unsigned char step. Only
    // the name's letter is lowered, so SeasonLetter must return lower case.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[kSeasonLetterIndex])));
    if (letter == kSummerMask[kSeasonLetterIndex])
        return true;
    return std::ranges::any_of(kSeasons, [&](Season season) { return SeasonLetter(season) == letter; });
}

}  // namespace hoarvale::season
