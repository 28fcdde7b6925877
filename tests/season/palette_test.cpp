#include "season/palette.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "season/season_number.h"
#include "support/named_rows.h"

namespace hoarvale::season {
namespace {

using testing::PrintTo;

struct TransformCase {
    const char *name;
    Season season;
    std::int32_t number;
    PaletteEntry before;  // blue, green, red, reserved
    PaletteEntry after;
    int draws;  // How many snow values the entry takes.
};

class TransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TransformTest, ChangesEntryAsTheSeasonRulesSay)
{
    const TransformCase &c = GetParam();
    SnowGenerator snow;
    PaletteEntry entry = c.before;
    if (c.season == Season::Winter)
        WinterTransform(entry, c.number, snow);
    else
        FallTransform(entry, c.number);
    EXPECT_EQ(entry, c.after);

    SnowGenerator expected;
    for (int i = 0; i < c.draws; ++i)
        expected.Draw();
    EXPECT_EQ(snow.State(), expected.State()) << "snow draws made";
}

// Deliberate constants: winter adds 30 and makes snow 255 minus a draw modulo 20; fall adds 2A to every channel,
// then A to red and -A to green and blue, each step held to 0..255. Every result depends on them; keep them.
INSTANTIATE_TEST_SUITE_P(
    SeasonRules, TransformTest,
    ::testing::Values(
        TransformCase{"BluishStaysInWinter", Season::Winter, 0, {200, 100, 50, 9}, {200, 100, 50, 9}, 0},
        TransformCase{"BluishStaysInFall", Season::Fall, 25, {200, 100, 50, 9}, {200, 100, 50, 9}, 0},
        TransformCase{"BlueEqualToGreenIsNotBluish", Season::Fall, 10, {100, 100, 50, 0}, {110, 110, 80, 0}, 0},
        // Bluish is blue strictly greater than both red and green.
        TransformCase{"BlueEqualToRedIsNotBluish", Season::Winter, 255, {100, 50, 100, 0}, {130, 80, 130, 0}, 0},
        TransformCase{"BlueOneAboveBothIsBluish", Season::Winter, 0, {101, 100, 100, 0}, {101, 100, 100, 0}, 0},
        TransformCase{"WinterBrightensBelowThreshold", Season::Winter, 105, {50, 60, 70, 3}, {80, 90, 100, 3}, 0},
        TransformCase{"WinterMeanAboveThresholdIsSnow", Season::Winter, 105, {60, 100, 90, 3}, {249, 249, 249, 3}, 1},
        TransformCase{
            "WinterMeanEqualToThresholdIsNotSnow", Season::Winter, 113, {60, 100, 90, 0}, {90, 130, 120, 0}, 0},
        TransformCase{"WinterWhiteIsSnowBelow255", Season::Winter, 254, {250, 250, 250, 0}, {249, 249, 249, 0}, 1},
        TransformCase{"WinterWhiteStaysAt255", Season::Winter, 255, {250, 250, 250, 0}, {255, 255, 255, 0}, 0},
        TransformCase{"WinterLowThresholdMakesBlackSnow", Season::Winter, 29, {0, 0, 0, 0}, {249, 249, 249, 0}, 1},
        TransformCase{"WinterNegativeThresholdMakesSnow", Season::Winter, -1000, {0, 0, 0, 0}, {249, 249, 249, 0}, 1},
        TransformCase{"WinterThreshold30KeepsBlackAt30", Season::Winter, 30, {0, 0, 0, 0}, {30, 30, 30, 0}, 0},
        TransformCase{"FallWarms", Season::Fall, 10, {40, 100, 120, 0}, {50, 110, 150, 0}, 0},
        TransformCase{"FallNearWhite", Season::Fall, 10, {250, 250, 250, 0}, {245, 245, 255, 0}, 0},
        TransformCase{"FallWhiteLosesBlueAndGreen", Season::Fall, 25, {255, 255, 255, 7}, {230, 230, 255, 7}, 0},
        TransformCase{"FallNegativeHoldsAtZeroFirst", Season::Fall, -10, {5, 10, 5, 0}, {10, 10, 0, 0}, 0},
        TransformCase{"FallZeroChangesNothing", Season::Fall, 0, {17, 99, 201, 4}, {17, 99, 201, 4}, 0},
        TransformCase{"FallHugeAdjustmentDoesNotOverflow",
                      Season::Fall,
                      std::numeric_limits<std::int32_t>::max(),
                      {1, 2, 3, 0},
                      {0, 0, 255, 0},
                      0},
        TransformCase{"FallHugeNegativeAdjustment",
                      Season::Fall,
                      std::numeric_limits<std::int32_t>::min(),
                      {1, 2, 3, 0},
                      {255, 255, 0, 0},
                      0}),
    testing::RowName());

// Deliberate constants: the state starts at 1, steps as state * 22695477 + 1 modulo 2^32, and a draw is bits 16 to
// 30. The snow of every winter texture follows from them; keep them.
// The numbers a texture is converted with when none are given: a winter threshold of 70, where an entry of mean 71
// after brightening is snow and one of 70 is not, and a fall adjustment of 12.
TEST(DefaultNumbers, AreAWinterThresholdOf70AndAFallAdjustmentOf12)
{
    const SeasonNumbers defaults;
    SnowGenerator snow;
    PaletteEntry snowy{41, 41, 41, 0};
    WinterTransform(snowy, defaults.Of(Season::Winter), snow);
    EXPECT_EQ(snowy, (PaletteEntry{249, 249, 249, 0}));
    PaletteEntry dark{40, 40, 40, 0};
    WinterTransform(dark, defaults.Of(Season::Winter), snow);
    EXPECT_EQ(dark, (PaletteEntry{70, 70, 70, 0}));

    PaletteEntry leaf{40, 100, 120, 0};
    FallTransform(leaf, defaults.Of(Season::Fall));
    EXPECT_EQ(leaf, (PaletteEntry{52, 112, 156, 0}));
}

TEST(SnowGenerator, FirstDrawsOfARun)
{
    SnowGenerator snow;
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 5; ++i)
        draws.push_back(snow.Draw());
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{346, 130, 10982, 1090, 11656}));
}

TEST(SnowGenerator, SnowEntriesTakeSuccessiveDrawsAcrossPalettes)
{
    // Two palettes in a row continue one sequence: the first five snow entries are 249, 245, 253, 245, 239.
    SnowGenerator snow;
    std::array<std::uint8_t, kPaletteBytes> palette{};
    for (std::size_t i = 0; i < kPaletteEntries; ++i) {
        const bool snowy = i == 3 || i == 200;
        palette[i * 4] = snowy ? 60 : 200;  // Others are bluish and draw nothing.
        palette[i * 4 + 1] = snowy ? 100 : 0;
        palette[i * 4 + 2] = snowy ? 90 : 0;
    }
    auto second = palette;
    auto third = palette;
    TransformPalette(palette, Season::Winter, 105, snow);
    TransformPalette(second, Season::Winter, 105, snow);
    TransformPalette(third, Season::Winter, 105, snow);
    EXPECT_EQ(palette[3 * 4], 249);
    EXPECT_EQ(palette[200 * 4], 245);
    EXPECT_EQ(second[3 * 4], 253);
    EXPECT_EQ(second[200 * 4 + 2], 245);
    EXPECT_EQ(third[3 * 4 + 1], 239);
    EXPECT_EQ(third[0], 200) << "bluish entries stay";
}

// A whole fall colour table is every entry warmed as one entry is, whatever the adjustment, with the reserved bytes
// and the bluish entries left alone.
TEST(FallPalette, IsEveryEntryWarmedOnItsOwn)
{
    std::array<std::uint8_t, kPaletteBytes> palette{};
    for (std::size_t i = 0; i < kPaletteEntries; ++i) {
        palette[i * 4] = static_cast<std::uint8_t>(i);
        palette[i * 4 + 1] = static_cast<std::uint8_t>(255 - i);
        palette[i * 4 + 2] = static_cast<std::uint8_t>(i * 37);
        palette[i * 4 + 3] = static_cast<std::uint8_t>(i ^ 0x5A);
    }
    for (const std::int32_t adjustment : {0, 12, -12, 100, -300, 255, std::numeric_limits<std::int32_t>::max(),
                                          std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(adjustment);
        auto whole = palette;
        SnowGenerator snow;
        TransformPalette(whole, Season::Fall, adjustment, snow);
        for (std::size_t i = 0; i < kPaletteEntries; ++i) {
            PaletteEntry entry{palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2], palette[i * 4 + 3]};
            FallTransform(entry, adjustment);
            const PaletteEntry written{whole[i * 4], whole[i * 4 + 1], whole[i * 4 + 2], whole[i * 4 + 3]};
            ASSERT_EQ(written, entry) << "entry " << i;
        }
        EXPECT_EQ(snow.State(), 1u) << "fall draws no snow";
    }
}

// A table of another length, such as the 16 entries of a 4-bit bitmap, is rewritten to its last whole entry and no
// further: the bytes after it are the texture's pixels.
TEST(FallPalette, ATableOfAnyLengthIsRewrittenToItsLastWholeEntry)
{
    std::array<std::uint8_t, 16 * 4 + 3> bytes{};
    bytes.fill(100);
    SnowGenerator snow;
    TransformPalette(bytes, Season::Fall, 12, snow);
    PaletteEntry warmed{100, 100, 100, 100};
    FallTransform(warmed, 12);
    for (std::size_t i = 0; i < 16; ++i) {
        const PaletteEntry written{bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]};
        ASSERT_EQ(written, warmed) << "entry " << i;
    }
    EXPECT_EQ(bytes[64], 100);
    EXPECT_EQ(bytes[65], 100);
    EXPECT_EQ(bytes[66], 100) << "a part of an entry is no entry";
}

TEST(SeasonInteger, TruncatesTowardZero)
{
    const std::pair<double, std::int32_t> cases[] = {
        {105.9, 105},
        {-3.7, -3},
        {70.0, 70},
        {-0.5, 0},
        {0.0, 0},
        {1e12, std::numeric_limits<std::int32_t>::max()},
        {-1e12, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const auto &[number, expected] : cases)
        EXPECT_EQ(SeasonInteger(number), expected) << number;
}

}  // namespace
}  // namespace hoarvale::season
