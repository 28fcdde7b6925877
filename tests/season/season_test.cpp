/*
 * Checks how a winter or fall texture name comes from another name: the character at index 6 gives
 * way to the season's letter, and a name without that index gives nullopt. One table serves both
 * seasons through a parameterised test. A separate test ties the texts that list the choices to
 * the letters the check accepts.
 */
#include "season/season.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/named_rows.h"

namespace hoarvale::season {
namespace {

using testing::PrintTo;

struct NameCase {
    const char *name;
    std::string texture;
    std::optional<std::string> winter;
    std::optional<std::string> fall;
};

class SeasonTextureNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SeasonTextureNameTest, ReplacesTheLetterAtIndexSix)
{
    EXPECT_EQ(SeasonTextureName(GetParam().texture, Season::Winter), GetParam().winter);
    EXPECT_EQ(SeasonTextureName(GetParam().texture, Season::Fall), GetParam().fall);
}

// In "010203S1.BMP" index 6 is 'S': the new letter is lower case whatever it replaces, and the
// rest keeps its case. "abcdefg" just reaches index 6, its last character.
INSTANTIATE_TEST_SUITE_P(Names, SeasonTextureNameTest,
                         ::testing::Values(NameCase{"SummerTexture", "010203s1.bmp", "010203w1.bmp", "010203f1.bmp"},
                                           NameCase{"UpperCase", "010203S1.BMP", "010203w1.BMP", "010203f1.BMP"},
                                           NameCase{"AnyLetterIsReplaced", "010203x1.bmp", "010203w1.bmp",
                                                    "010203f1.bmp"},
                                           NameCase{"SevenCharactersAreEnough", "abcdefg", "abcdefw", "abcdeff"},
                                           NameCase{"SixCharactersAreTooShort", "abcdef", std::nullopt, std::nullopt},
                                           NameCase{"Empty", "", std::nullopt, std::nullopt}),
                         testing::RowName());

// What a message offers is what the names take: every season, and summer's letter for the letters.
TEST(SeasonChoices, NameEverySeasonAndEveryLetterInOrder)
{
    EXPECT_EQ(SeasonChoices(), "'winter' or 'fall'");
    EXPECT_EQ(SeasonLetterChoices(), "'s', 'w' or 'f'");
    for (const char letter : {'s', 'w', 'f', 'S', 'W', 'F'})
        EXPECT_TRUE(HasSeasonLetter(std::string("010203") + letter + "1.bmp")) << letter;
    // The check refuses 'x' although SeasonTextureName replaces it, so the two rules differ.
    EXPECT_FALSE(HasSeasonLetter("010203x1.bmp"));
}

}  // namespace
}  // namespace hoarvale::season
