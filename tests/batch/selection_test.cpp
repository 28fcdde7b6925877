#include "batch/selection.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap8.h"
#include "platform/files/replacement_file.h"
#include "season/texture_rewrite.h"
#include "support/bitmap_parts.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::PrintTo;
using testing::TempDir;

constexpr season::SeasonNumbers kNumbers{70, 12};

// A 4x2 texture whose light entries turn to snow, so every winter result shows where the snow sequence stood.
Bytes Texture(std::uint8_t shade)
{
    tools::Bitmap8 bitmap;
    bitmap.width = 4;
    bitmap.height = 2;
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>((i * 5 + shade) % 256);
        bitmap.palette[i] = {static_cast<std::uint8_t>(v / 2), v, static_cast<std::uint8_t>(v / 3), 0};
    }
    bitmap.pixels.assign(8, shade);
    return tools::EncodeBitmap8(bitmap);
}

// A texture of 200 pixels a row, larger than the front a batch reads, whose pixels all differ from their
// neighbours', so a copy from the wrong place shows. As run-length data it is written in absolute runs.
Bytes WideTexture(int rows, bool runLength)
{
    tools::BitmapParts parts;
    parts.width = 200;
    parts.height = rows;
    for (std::uint32_t i = 0; i < 256; ++i)
        parts.colours.push_back((i << 16) | (i << 8) | (255 - i));
    std::vector<Bytes> pixelRows;
    for (int row = 0; row < rows; ++row) {
        Bytes pixels(200);
        for (std::size_t x = 0; x < pixels.size(); ++x)
            pixels[x] = static_cast<std::uint8_t>((x + static_cast<std::size_t>(row) * 7) % 251);
        pixelRows.push_back(pixels);
    }
    if (!runLength) {
        parts.pixels = testing::BottomUpRows(pixelRows);
        return tools::EncodeBitmap(parts);
    }
    parts.compression = 1;
    for (auto row = pixelRows.rbegin(); row != pixelRows.rend(); ++row) {
        parts.pixels.insert(parts.pixels.end(), {0, 200});
        parts.pixels.insert(parts.pixels.end(), row->begin(), row->end());
        parts.pixels.insert(parts.pixels.end(), {0, 0});
    }
    parts.pixels.back() = 1;  // The last end of line is the end of the bitmap.
    return tools::EncodeBitmap(parts);
}

// What the selection must hold for a texture: its winter and then its fall conversion, drawn on the given snow.
std::pair<Bytes, Bytes> Seasons(Bytes texture, season::SnowGenerator &snow)
{
    Bytes winter = texture;
    season::RewriteTextureBytes(winter, season::Season::Winter, kNumbers.Of(season::Season::Winter), snow);
    season::RewriteTextureBytes(texture, season::Season::Fall, kNumbers.Of(season::Season::Fall), snow);
    return {winter, texture};
}

Bytes Held(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

class Selecting : public ::testing::Test {
protected:
    std::string At(const std::string &name) const { return (dir_ / name).string(); }

    TempDir dir_;
    season::SnowGenerator snow_;
    batch::TextureSelection selection_{snow_};
};

TEST_F(Selecting, ReadsConvertsToBothSeasonsAndKeepsTheSelectedTexture)
{
    testing::WriteBytes(At("010101s1.bmp"), Texture(10));
    testing::WriteBytes(At("010102s1.bmp"), Texture(90));
    season::SnowGenerator expected;
    const auto first = Seasons(Texture(10), expected);

    const batch::SelectOutcome outcome = selection_.Select(At("010101s1.bmp"), kNumbers);
    ASSERT_FALSE(outcome.error) << outcome.error->Message();
    EXPECT_TRUE(outcome.converted);
    EXPECT_EQ(selection_.Path(), At("010101s1.bmp"));
    EXPECT_EQ(Held(selection_.Texture()), Texture(10));
    EXPECT_EQ(Held(selection_.Result(season::Season::Winter)), first.first);
    EXPECT_EQ(Held(selection_.Result(season::Season::Fall)), first.second);
    ASSERT_NE(snow_.State(), 1u) << "the fixture must turn entries to snow";

    // The selected texture, however its folder and name are spelled, is not converted again.
    const std::uint32_t drawn = snow_.State();
    for (const std::string &again : {At("010101s1.bmp"), At("010101S1.BMP"), (dir_ / "." / "010101s1.bmp").string()}) {
        const batch::SelectOutcome kept = selection_.Select(again, {5, 5});
        EXPECT_FALSE(kept.error || kept.converted) << again;
    }
    EXPECT_EQ(snow_.State(), drawn);
    EXPECT_EQ(Held(selection_.Result(season::Season::Winter)), first.first);

    // Showing it again converts it with the numbers given, the snow sequence running on.
    EXPECT_TRUE(selection_.SelectAgain(At("010101s1.bmp"), kNumbers).converted);
    EXPECT_NE(Held(selection_.Result(season::Season::Winter)), first.first);
    season::SnowGenerator from = snow_;
    const auto next = Seasons(Texture(90), from);
    EXPECT_TRUE(selection_.Select(At("010102s1.bmp"), kNumbers).converted);
    EXPECT_EQ(Held(selection_.Result(season::Season::Winter)), next.first);
}

// A name finds its own spelling first, and a file of another case only when there is none.
TEST_F(Selecting, FindsTheNamesOwnSpellingFirstThenAnyCase)
{
    testing::WriteBytes(At("010101S1.BMP"), Texture(50));
    EXPECT_TRUE(selection_.Select(At("010101s1.bmp"), kNumbers).converted);
    // Where names differ in letter case only, the file is found under the other spelling; elsewhere the name given
    // already leads to it.
    EXPECT_TRUE(fs::equivalent(selection_.Path(), At("010101S1.BMP"))) << selection_.Path();
    EXPECT_EQ(Held(selection_.Texture()), Texture(50));

    testing::WriteBytes(At("010101s1.bmp"), Texture(10));
    if (!fs::exists(At("010101S1.BMP")) || fs::equivalent(At("010101s1.bmp"), At("010101S1.BMP")))
        GTEST_SKIP() << "names that differ in letter case only are one file here";
    selection_.Clear();
    EXPECT_TRUE(selection_.Select(At("010101s1.bmp"), kNumbers).converted);
    EXPECT_EQ(selection_.Path(), At("010101s1.bmp"));
    EXPECT_EQ(Held(selection_.Texture()), Texture(10));
}

#ifndef _WIN32
// Where names differ in letter case, only a file is a texture: a folder spelled as the name does not hide the file
// whose name differs only in letter case, whether the folder is listed once for a run or afresh.
TEST_F(Selecting, AFolderOfTheNameHidesNoFileInAnotherCase)
{
    fs::create_directories(At("010101s1.bmp"));
    testing::WriteBytes(At("010101S1.BMP"), Texture(50));
    for (const bool listedOnce : {false, true}) {
        SCOPED_TRACE(listedOnce ? "listed once" : "listed afresh");
        platform::FolderFiles files(dir_.path().string());
        selection_.LookUpNamesIn(listedOnce ? &files : nullptr);
        selection_.Clear();
        const batch::SelectOutcome selected = selection_.Select(At("010101s1.bmp"), kNumbers);
        selection_.LookUpNamesIn(nullptr);
        EXPECT_FALSE(selected.error) << selected.error->Message();
        EXPECT_EQ(selection_.Path(), At("010101S1.BMP"));
        EXPECT_EQ(Held(selection_.Texture()), Texture(50));
    }
}
#endif

// Folders are compared as the file system compares them: a texture in a folder whose name differs from the
// selected one's only in letter case is another texture wherever they are two folders.
TEST_F(Selecting, AFolderSpelledInAnotherCaseHoldsAnotherTexture)
{
    fs::create_directories(dir_ / "T");
    testing::WriteBytes(At("T/010101s1.bmp"), Texture(90));
    ASSERT_TRUE(selection_.Select(At("T/010101s1.bmp"), kNumbers).converted);
    const bool twoFolders = !fs::exists(dir_ / "t");
    if (twoFolders) {
        fs::create_directories(dir_ / "t");
        testing::WriteBytes(At("t/010101s1.bmp"), Texture(10));
    }

    const batch::SelectOutcome other = selection_.Select(At("t/010101s1.bmp"), kNumbers);
    ASSERT_FALSE(other.error) << other.error->Message();
    EXPECT_EQ(other.converted, twoFolders);
    EXPECT_EQ(Held(selection_.Texture()), Texture(twoFolders ? 10 : 90));
}

// What stands under the name, and the error it gives. Missing and unreadable files leave the selection as it was;
// after any other error nothing is selected.
struct Refusal {
    const char *name;
    std::function<bool(const fs::path &file)> make;  // False when the system cannot make it.
    platform::FileFault fault;
    std::string message;  // "@" for the file.
    bool keepsTheSelection;
    // The season whose result is no bitmap when the file itself is one; the file then stays held, without results.
    std::optional<season::Season> failedResult = std::nullopt;
};

// Makes the file of the bytes, cut after `length` of them.
std::function<bool(const fs::path &file)> Writes(Bytes bytes, std::size_t length = SIZE_MAX)
{
    bytes.resize(std::min(bytes.size(), length));
    return [bytes](const fs::path &file) {
        testing::WriteBytes(file, bytes);
        return true;
    };
}

const Refusal kRefusals[] = {
    {"Missing", [](const fs::path &) { return true; }, platform::FileFault::Missing, testing::CannotOpenFile("@"),
     true},
    {"AFolder", [](const fs::path &file) { return fs::create_directory(file); }, platform::FileFault::OnlyAFolder,
     testing::CannotOpenFile("@"), true},
    {"APipe", [](const fs::path &file) { return testing::MakeFifo(file); }, platform::FileFault::NotAFile,
     testing::CannotOpenFile("@"), false},
    {"OverTheLimit",
     [](const fs::path &file) {
         testing::WriteBytes(file, Texture(1));
         fs::resize_file(file, testing::kTextureLimitBytes + 1);
         return true;
     },
     platform::FileFault::TooLarge, testing::TooLargeToOpen("@"), false},
    {"EndsInItsHeader", Writes(Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}), platform::FileFault::StreamRead,
     testing::kStreamReadError, false},
    {"CutShortInItsColourTable", Writes(Texture(1), 1000), platform::FileFault::NotValid, testing::kNotAValidBitmap,
     false},
    // Beyond the front a batch reads: the front alone must tell these from whole textures.
    {"CutShortInItsPixels", Writes(WideTexture(40, false), 6000), platform::FileFault::NotValid,
     testing::kNotAValidBitmap, false},
    {"RunLengthDataCutShort", Writes(WideTexture(40, true), 6000), platform::FileFault::NotValid,
     testing::kNotAValidBitmap, false},
    // An empty file is an empty picture, but its results are no bitmaps.
    {"Empty", Writes({}), platform::FileFault::NotValid, testing::kNotAValidBitmap, false, season::Season::Winter},
    {"SixteenBitsWithBitMasks", Writes(testing::BitMaskedTexture()), platform::FileFault::NotValid,
     testing::kNotAValidBitmap, false, season::Season::Winter},
};

// Both holdings judge every file alike, whether they read all of it or only its front.
class SelectingRefuses : public Selecting,
                         public ::testing::WithParamInterface<std::tuple<Refusal, texture_file::Holding>> {};

TEST_P(SelectingRefuses, WithThePlatformsMessage)
{
    const auto &[c, holding] = GetParam();
    batch::TextureSelection selection(snow_, holding);
    testing::WriteBytes(At("010101s1.bmp"), Texture(10));
    ASSERT_TRUE(selection.Select(At("010101s1.bmp"), kNumbers).converted);
    if (!c.make(At("010102s1.bmp")))
        GTEST_SKIP() << "this system cannot make it";

    const batch::SelectOutcome outcome = selection.Select(At("010102s1.bmp"), kNumbers);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->fault, c.fault);
    std::string message = c.message;
    if (const std::size_t at = message.find('@'); at != std::string::npos)
        message.replace(at, 1, At("010102s1.bmp"));
    EXPECT_EQ(outcome.error->Message(), message);
    EXPECT_EQ(outcome.failedResult, c.failedResult);
    if (c.keepsTheSelection) {
        EXPECT_EQ(selection.Path(), At("010101s1.bmp"));
        return;
    }
    EXPECT_EQ(selection.Path(), c.failedResult ? At("010102s1.bmp") : "");
    for (const season::Season season : season::kSeasons)
        EXPECT_TRUE(selection.Result(season).empty()) << season::SeasonName(season);
    // Nothing is selected, so choosing the file again tries it again.
    if (c.failedResult) {
        EXPECT_EQ(selection.Select(At("010102s1.bmp"), kNumbers).failedResult, c.failedResult);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SelectingRefuses,
                         ::testing::Combine(::testing::ValuesIn(kRefusals),
                                            ::testing::Values(texture_file::Holding::WholeTexture,
                                                              texture_file::Holding::Front)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == texture_file::Holding::Front ? "FrontHeld"
                                                                                             : "WholeHeld");
                         });

// Results written by a selection that holds the front of each texture, against one that holds it whole.
struct HeldTexture {
    const char *name;
    Bytes texture;
    std::size_t heldBytes;  // Of the texture, by the selection that holds the front.
};

class HoldingTheFront : public Selecting, public ::testing::WithParamInterface<HeldTexture> {};

TEST_P(HoldingTheFront, WritesWhatHoldingTheWholeTextureWrites)
{
    const HeldTexture &row = GetParam();
    testing::WriteBytes(At("010101s1.bmp"), row.texture);
    season::SnowGenerator frontSnow;
    batch::TextureSelection front(frontSnow, texture_file::Holding::Front);
    ASSERT_TRUE(front.Select(At("010101s1.bmp"), kNumbers).converted);
    ASSERT_TRUE(selection_.Select(At("010101s1.bmp"), kNumbers).converted);
    EXPECT_EQ(front.Texture().size(), row.heldBytes);
    season::SnowGenerator expectedSnow;
    const auto expected = Seasons(row.texture, expectedSnow);
    for (const season::Season season : {season::Season::Winter, season::Season::Fall}) {
        const Bytes &result = season == season::Season::Winter ? expected.first : expected.second;
        EXPECT_EQ(Held(selection_.Result(season)), result);
        ASSERT_FALSE(front.WriteResult(season, At("front.bmp")));
        ASSERT_FALSE(selection_.WriteResult(season, At("whole.bmp")));
        EXPECT_EQ(testing::ReadBytes(At("front.bmp")), result) << season::SeasonName(season);
        EXPECT_EQ(testing::ReadBytes(At("whole.bmp")), result) << season::SeasonName(season);
    }
    EXPECT_EQ(frontSnow.State(), snow_.State());
}

INSTANTIATE_TEST_SUITE_P(Textures, HoldingTheFront,
                         ::testing::Values(HeldTexture{"ASmallTexture", Texture(10), Texture(10).size()},
                                           HeldTexture{"ALargeTexture", WideTexture(40, false), 4096},
                                           // Run-length data is read to be checked, so it is held whole.
                                           HeldTexture{"ALargeRunLengthTexture", WideTexture(40, true),
                                                       WideTexture(40, true).size()}),
                         testing::RowName());

// A texture cut short after it was selected gives no result at all, rather than one cut short too.
TEST_F(Selecting, WritesNoResultOfATextureCutShortSinceItWasSelected)
{
    testing::WriteBytes(At("010101s1.bmp"), WideTexture(40, false));
    batch::TextureSelection front(snow_, texture_file::Holding::Front);
    ASSERT_TRUE(front.Select(At("010101s1.bmp"), kNumbers).converted);
    fs::resize_file(At("010101s1.bmp"), 6000);
    EXPECT_EQ(front.WriteResult(season::Season::Winter, At("010101w1.bmp")), platform::SourceEndedError());
    EXPECT_FALSE(fs::exists(At("010101w1.bmp")));
}

}  // namespace
}  // namespace hoarvale
