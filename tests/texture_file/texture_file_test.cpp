/*
 * Checks the rewriting of palette textures from file to file: which bytes change, which failures
 * are told, and what is left on disk. Most tests write a source into a fresh temporary folder, run
 * RewriteTexture with a season, a number and a snow generator, and compare the whole output with
 * bytes worked out by hand or by a second, plain form of the rules. The generator carries its
 * state from one conversion to the next, so the order of calls decides the winter greys. Other
 * tests use TextureFile directly to compare its answer about a destination with what a write there
 * does, or make the write fail through a size limit or a full device.
 */
#include "texture_file/texture_file.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap8.h"
#include "season/texture_rewrite.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/named_rows.h"
#include "support/resource_limits.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::texture_file {
namespace {

using testing::Bytes;
using testing::PrintTo;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A palette whose expected fall result (adjustment 10) is known by hand: every third entry is bluish and stays,
// the others go from blue 40, green 100, red 120 to 50, 110, 150. The reserved byte carries the index.
tools::Bitmap8 FallFixture(int width, int height)
{
    tools::Bitmap8 bitmap;
    bitmap.width = width;
    bitmap.height = height;
    // Blue 200 is above both green 100 and red 50, so that entry is left alone. The others gain
    // 20, 20 and 30, then blue and green lose 10: 40 becomes 50, 100 becomes 110 and 120 becomes
    // 150.
    for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        bitmap.palette[i] =
            i % 3 == 0 ? season::PaletteEntry{200, 100, 50, index} : season::PaletteEntry{40, 100, 120, index};
    }
    bitmap.pixels.resize(static_cast<std::size_t>(width) * height);
    // 7 has no factor in common with 256, so 256 pixels in a row take 256 different values;
    // smaller fixtures hold only some of them.
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = static_cast<std::uint8_t>(i * 7 % 256);  // Every value, 0xFF included.
    return bitmap;
}

// Patches the encoded fixture in place instead of encoding a second bitmap, so header, reserved
// bytes and pixels are expected exactly as they were in the source. It fits only FallFixture's
// palette with adjustment 10.
Bytes ExpectedFall(Bytes bytes)
{
    for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
        std::uint8_t *entry = bytes.data() + season::kHeaderBytes + i * 4;
        if (i % 3 != 0) {
            entry[0] = 50;
            entry[1] = 110;
            entry[2] = 150;
        }
    }
    return bytes;
}

// The size of a fixture bitmap, chosen for how its pixel rows lie in the file.
struct LayoutCase {
    const char *name;
    int width;
    int height;
};

// Gives each row of the table its own folder, so the fixed file names in the test cannot meet
// those of another row.
class RewriteLayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    TempDir dir_;
};

TEST_P(RewriteLayoutTest, OnlyThePaletteChanges)
{
    const Bytes source = tools::EncodeBitmap8(FallFixture(GetParam().width, GetParam().height));
    WriteBytes(dir_ / "010203s1.bmp", source);
    // The call takes a generator for either season; by the fall rules no number is drawn from it.
    season::SnowGenerator snow;
    ASSERT_TRUE(RewriteTexture(dir_ / "010203s1.bmp", dir_ / "out.bmp", season::Season::Fall, 10, snow).Ok());
    EXPECT_EQ(ReadBytes(dir_ / "out.bmp"), ExpectedFall(source));
    EXPECT_EQ(ReadBytes(dir_ / "010203s1.bmp"), source) << "the source is never changed";
}

// A row 3 pixels wide is padded to 4 bytes, and those padding bytes must be copied too. With no
// pixels the file is 54 header bytes and 1024 palette bytes. The largest row has 299 lines of 304
// bytes, which with the 1078 bytes before them make 91974.
INSTANTIATE_TEST_SUITE_P(Bitmaps, RewriteLayoutTest,
                         ::testing::Values(LayoutCase{"Texture256", 256, 256}, LayoutCase{"OddWidthPaddedRows", 3, 5},
                                           LayoutCase{"NoPixelsExactly1078Bytes", 0, 0},
                                           // Larger than one copy block, so the copy is seen to continue across blocks.
                                           LayoutCase{"SeveralCopyBlocks", 301, 299}),
                         testing::RowName());

// A source that ends before the colour table does reads as padded with zeros, whatever was converted before.
TEST(RewriteTexture, ShortSourcesArePaddedWithZeros)
{
    TempDir dir;
    // 500 bytes: a header, then bluish entries (blue 200, reserved 7) that the transform keeps.
    Bytes shortSource(500, 0);
    for (std::size_t i = 0; i < season::kHeaderBytes; ++i)
        shortSource[i] = static_cast<std::uint8_t>(i + 1);
    // The last step starts at byte 498, entry 111, of which only blue and green fit before byte
    // 500. The check below keeps its reserved byte from being written past the end.
    for (std::size_t i = season::kHeaderBytes; i < shortSource.size(); i += 4) {
        shortSource[i] = 200;
        if (i + 3 < shortSource.size())
            shortSource[i + 3] = 7;
    }
    WriteBytes(dir / "short.bmp", shortSource);
    WriteBytes(dir / "long.bmp", tools::EncodeBitmap8(FallFixture(16, 16)));

    // The output is never shorter than header and colour table, so 500 bytes grow to 1078.
    Bytes expected = shortSource;
    expected.resize(season::kPixelOffset, 0);
    // Entry 111 is cut after its green byte, but blue 200 over padded zeros still counts as bluish
    // and stays. The first entry made of padding alone is therefore 112, at byte 502.
    for (std::size_t offset = season::kHeaderBytes + 112 * 4; offset < season::kPixelOffset; offset += 4) {
        // Entries 112 to 255 were all zero: fall 10 makes them blue 10, green 10, red 30.
        expected[offset] = 10;
        expected[offset + 1] = 10;
        expected[offset + 2] = 30;
    }

    season::SnowGenerator snow;
    ASSERT_TRUE(RewriteTexture(dir / "short.bmp", dir / "fresh.bmp", season::Season::Fall, 10, snow).Ok());
    EXPECT_EQ(ReadBytes(dir / "fresh.bmp"), expected);

    // A full texture goes first, to the same target, so that both a reused buffer and the earlier
    // file could show through in the short one's output.
    ASSERT_TRUE(RewriteTexture(dir / "long.bmp", dir / "after.bmp", season::Season::Fall, 10, snow).Ok());
    ASSERT_TRUE(RewriteTexture(dir / "short.bmp", dir / "after.bmp", season::Season::Fall, 10, snow).Ok());
    EXPECT_EQ(ReadBytes(dir / "after.bmp"), expected) << "nothing of the earlier texture may leak in";
}

TEST(RewriteTexture, EmptySourceGivesZeroHeaderAndTransformedZeroPalette)
{
    TempDir dir;
    WriteBytes(dir / "empty.bmp", {});
    season::SnowGenerator snow;
    ASSERT_TRUE(RewriteTexture(dir / "empty.bmp", dir / "winter.bmp", season::Season::Winter, 70, snow).Ok());
    const Bytes out = ReadBytes(dir / "winter.bmp");
    ASSERT_EQ(out.size(), season::kPixelOffset);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + season::kHeaderBytes), Bytes(season::kHeaderBytes, 0));
    // Black raised to 30 stays below 70: no snow, 30, 30, 30 with the reserved byte still 0.
    for (std::size_t offset = season::kHeaderBytes; offset < season::kPixelOffset; offset += 4)
        ASSERT_EQ(Bytes(out.begin() + offset, out.begin() + offset + 4), (Bytes{30, 30, 30, 0})) << offset;
    // 1 is the state a new generator starts with, so this shows that no number was drawn for any
    // of the 256 entries.
    EXPECT_EQ(snow.State(), 1u);
}

TEST(RewriteTexture, TextFileIsRewrittenLikeABitmap)
{
    TempDir dir;
    Bytes text;
    while (text.size() < 2000)
        text.insert(text.end(), {'a', 'b', 'c', 'd'});
    // Nothing in the file looks like a bitmap, yet the conversion goes by position alone: bytes 54
    // to 1077 are treated as palette and the rest is copied.
    WriteBytes(dir / "notes.txt", text);
    season::SnowGenerator snow;
    ASSERT_TRUE(RewriteTexture(dir / "notes.txt", dir / "out.bmp", season::Season::Fall, 1, snow).Ok());

    Bytes expected = text;
    // Blue 99 is not above green 100, so no entry is spared. Adjustment 1 adds 2, 2 and 3 and
    // takes 1 from blue and green, which gives 100, 101 and 100.
    for (std::size_t offset = season::kHeaderBytes; offset < season::kPixelOffset; offset += 4) {
        // Entries read as blue 'c', green 'd', red 'a' after the 54-byte shift: 99, 100, 97.
        expected[offset] = 'c' + 2 - 1;
        expected[offset + 1] = 'd' + 2 - 1;
        expected[offset + 2] = 'a' + 3;
    }
    EXPECT_EQ(ReadBytes(dir / "out.bmp"), expected);
}

TEST(RewriteTexture, WinterSnowFollowsTheGivenGenerator)
{
    TempDir dir;
    tools::Bitmap8 bitmap = FallFixture(4, 4);
    bitmap.palette.fill(season::PaletteEntry{60, 100, 90, 0});  // Mean 113 once raised: snow for threshold 105.
    WriteBytes(dir / "in.bmp", tools::EncodeBitmap8(bitmap));
    season::SnowGenerator snow;
    ASSERT_TRUE(RewriteTexture(dir / "in.bmp", dir / "first.bmp", season::Season::Winter, 105, snow).Ok());
    const Bytes first = ReadBytes(dir / "first.bmp");
    // The first five draws from state 1. The first state is 22695477 + 1 = 22695478; shifted right
    // by 16 it is 346, the remainder by 20 is 6, and 255 - 6 = 249.
    const std::uint8_t greys[] = {249, 245, 253, 245, 239};
    for (std::size_t i = 0; i < std::size(greys); ++i)
        EXPECT_EQ(Bytes(first.begin() + season::kHeaderBytes + i * 4, first.begin() + season::kHeaderBytes + i * 4 + 4),
                  (Bytes{greys[i], greys[i], greys[i], 0}));

    // Each of the 256 equal entries drew once, so this conversion starts at draw 257. A generator
    // started afresh for each file would give the first output again.
    ASSERT_TRUE(RewriteTexture(dir / "in.bmp", dir / "second.bmp", season::Season::Winter, 105, snow).Ok());
    EXPECT_NE(ReadBytes(dir / "second.bmp"), first) << "the sequence runs on across conversions";
}

// One source and target pair that must fail. A row gives either the source's fault or the target's
// failure, and the test compares the target's failure only when no source fault is expected.
struct FailureCase {
    const char *name;
    std::string source;  // Relative to the test folder.
    std::string target;
    // The source's fault, or else what became of the target.
    std::optional<platform::FileFault> sourceFault;
    TargetFailure targetFailure = TargetFailure::Unwritable;
};

// Needs no members: the test makes its own folder, so each row starts from the same set of files.
class RewriteFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RewriteFailureTest, WritesNothingAndLeavesFilesAsTheyWere)
{
    const FailureCase &c = GetParam();
    TempDir dir;
    const Bytes source = tools::EncodeBitmap8(FallFixture(8, 8));
    WriteBytes(dir / "summer.bmp", source);
    WriteBytes(dir / "old.bmp", Bytes{'o', 'l', 'd'});
    std::filesystem::create_directory(dir / "folder");
    // Windows makes symbolic links only with a privilege, and has no pipes in folders and no /dev; a case that needs
    // such a file is skipped where it cannot be made. The others need none.
    std::error_code noLink, noDeviceLink;
    // Each row makes all the files, but is skipped only if the one it names cannot be made. The
    // error is cleared by a call that succeeds, so one variable can serve both kinds of link.
    std::filesystem::create_hard_link(dir / "summer.bmp", dir / "hardlink.bmp", noLink);
    if (noLink && c.target == "hardlink.bmp")
        GTEST_SKIP() << "no hard link can be made here: " << noLink.message();
    std::filesystem::create_symlink(dir / "summer.bmp", dir / "symlink.bmp", noLink);
    if (noLink && c.target == "symlink.bmp")
        GTEST_SKIP() << "no symbolic link can be made here: " << noLink.message();
    std::filesystem::create_symlink("/dev/zero", dir / "zero.bmp", noDeviceLink);
    // A link can be made even where /dev/zero does not exist; the row would then meet a missing
    // file instead of a device, so the device itself is looked for as well.
    if ((noDeviceLink || !std::filesystem::exists("/dev/zero")) && c.source == "zero.bmp")
        GTEST_SKIP() << "no link to a device can be made here";
    if (!testing::MakeFifo(dir / "pipe.bmp") && c.source == "pipe.bmp")
        GTEST_SKIP() << "no named pipe can be made in a folder here";
    WriteBytes(dir / "huge.bmp", source);
    // One byte past the limit, and the start is still a valid texture, so the size is the only
    // thing that can be at fault.
    std::filesystem::resize_file(dir / "huge.bmp", testing::kTextureLimitBytes + 1);

    season::SnowGenerator snow;
    // Joining an empty name to the folder would give the folder itself, which is a different fault
    // from the missing file this row expects.
    const RewriteResult result = RewriteTexture(c.source.empty() ? std::filesystem::path() : dir / c.source,
                                                dir / c.target, season::Season::Fall, 10, snow);
    ASSERT_FALSE(result.Ok());
    const RewriteError &error = result.Error();
    EXPECT_EQ(error.sourceFault, c.sourceFault);
    // With a faulty source the target's failure says nothing, so it is not compared.
    if (!c.sourceFault) {
        EXPECT_EQ(error.targetFailure, c.targetFailure);
    }
    // Whichever file the error is about, its path must appear in the message.
    EXPECT_NE(error.Describe().find(error.file.string()), std::string::npos) << error.Describe();
    // Checked for every row, whatever its target: the rows with a bad source aim at old.bmp, which
    // must keep its three bytes, and the rows aiming at the source itself must leave it whole.
    EXPECT_EQ(ReadBytes(dir / "summer.bmp"), source);
    EXPECT_EQ(ReadBytes(dir / "old.bmp"), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.bmp"));
}

// The rows fall into three groups: sources that cannot be read, targets that cannot be opened, and
// targets that are the source under another name. The last group goes through a spelling, a hard
// link and a symbolic link, so comparing the paths as text would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Failures, RewriteFailureTest,
    ::testing::Values(
        FailureCase{"MissingSource", "missing.bmp", "old.bmp", platform::FileFault::Missing},
        FailureCase{"EmptySourcePath", "", "new.bmp", platform::FileFault::Missing},
        FailureCase{"SourceIsAFolder", "folder", "old.bmp", platform::FileFault::NotAFile},
        FailureCase{"SourceIsAPipe", "pipe.bmp", "old.bmp", platform::FileFault::NotAFile},
        FailureCase{"SourceLinksToADevice", "zero.bmp", "old.bmp", platform::FileFault::NotAFile},
        FailureCase{"SourceBeyondTheLimit", "huge.bmp", "old.bmp", platform::FileFault::TooLarge},
        FailureCase{"TargetInMissingFolder", "summer.bmp", "nowhere/new.bmp", std::nullopt, TargetFailure::Unwritable},
        FailureCase{"TargetIsAFolder", "summer.bmp", "folder", std::nullopt, TargetFailure::Unwritable},
        FailureCase{"TargetBelowAFile", "summer.bmp", "old.bmp/new.bmp", std::nullopt, TargetFailure::Unwritable},
        FailureCase{"TargetIsTheSource", "summer.bmp", "summer.bmp", std::nullopt, TargetFailure::IsTheTexture},
        FailureCase{"TargetIsTheSourceSpelledOtherwise", "summer.bmp", "folder/../summer.bmp", std::nullopt,
                    TargetFailure::IsTheTexture},
        FailureCase{"TargetIsAHardLinkToTheSource", "summer.bmp", "hardlink.bmp", std::nullopt,
                    TargetFailure::IsTheTexture},
        FailureCase{"TargetIsASymlinkToTheSource", "summer.bmp", "symlink.bmp", std::nullopt,
                    TargetFailure::IsTheTexture}),
    testing::RowName());

// What stands at a destination once the texture summer.bmp is read, and whether it is that texture.
struct Destination {
    const char *name;
    const char *target;
    // Makes it in the texture's folder; false where this system cannot, and the row is skipped.
    bool (*make)(const std::filesystem::path &folder);
    bool isTheTexture;
};

// For rows whose destination is already in the folder, or must not be there yet.
bool Nothing(const std::filesystem::path &)
{
    return true;
}

enum class LinkKind { Hard, Symbolic };

// Makes `name` in the folder a link to `to` there; false where this system cannot.
bool Link(const std::filesystem::path &folder, const char *to, const char *name, LinkKind kind)
{
    // Takes the error instead of an exception, so a system that refuses the link skips the row and
    // does not fail it.
    std::error_code error;
    if (kind == LinkKind::Hard)
        std::filesystem::create_hard_link(folder / to, folder / name, error);
    else
        std::filesystem::create_symlink(folder / to, folder / name, error);
    return !error;
}

// The folder and the texture live in the test body, because a row's make function must run between
// the reading and the question.
class TextureItself : public ::testing::TestWithParam<Destination> {};

// The texture a result is never written over is told by one rule: asking about a destination gives the answer
// writing to it acts on, through any link or spelling, and only for the file that was read.
TEST_P(TextureItself, IsToldAsTheWriteRefusesIt)
{
    const Destination &row = GetParam();
    TempDir dir;
    const Bytes source = tools::EncodeBitmap8(FallFixture(8, 8));
    WriteBytes(dir / "summer.bmp", source);
    TextureFile texture;
    // Read gives back a fault, so an empty result means the texture is held. This must come before
    // make, since one row puts another file in the texture's place after the reading.
    ASSERT_FALSE(texture.Read(TextureFile::Open(dir / "summer.bmp"), (dir / "summer.bmp").string(), Holding::Front));
    if (!row.make(dir.path()))
        GTEST_SKIP() << "this system cannot make it";
    const std::filesystem::path destination = dir / row.target;

    // Asked before the write, because a write that succeeds changes what stands at the
    // destination.
    EXPECT_EQ(texture.IsAt(destination), row.isTheTexture);
    const std::optional<TargetError> failed = texture.WriteResult(texture.Held(), destination);
    // Only this one failure counts as a refusal here. For the other rows the branch below also
    // demands that the write went through.
    EXPECT_EQ(failed.has_value() && failed->failure == TargetFailure::IsTheTexture, row.isTheTexture);
    if (row.isTheTexture) {
        EXPECT_EQ(failed->reason, TextureItselfError());
        EXPECT_EQ(ReadBytes(dir / "summer.bmp"), source);
    } else {
        EXPECT_FALSE(failed) << failed->reason.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, TextureItself,
    ::testing::Values(
        Destination{.name = "TheTexture", .target = "summer.bmp", .make = Nothing, .isTheTexture = true},
        Destination{.name = "TheTextureSpelledOtherwise",
                    .target = "folder/../summer.bmp",
                    .make =
                        [](const std::filesystem::path &folder) {
                            // The folder must really exist for the path through it and back up to
                            // lead to the texture.
                            return std::filesystem::create_directory(folder / "folder");
                        },
                    .isTheTexture = true},
        Destination{.name = "AHardLinkToIt",
                    .target = "hardlink.bmp",
                    .make =
                        [](const std::filesystem::path &folder) {
                            // A second name for the same file, with nothing in the path to show
                            // it; only the file's identity tells.
                            return Link(folder, "summer.bmp", "hardlink.bmp", LinkKind::Hard);
                        },
                    .isTheTexture = true},
        Destination{.name = "ASymbolicLinkToIt",
                    .target = "symlink.bmp",
                    .make =
                        [](const std::filesystem::path &folder) {
                            return Link(folder, "summer.bmp", "symlink.bmp", LinkKind::Symbolic);
                        },
                    .isTheTexture = true},
        Destination{.name = "AnotherFile",
                    .target = "old.bmp",
                    .make =
                        [](const std::filesystem::path &folder) {
                            WriteBytes(folder / "old.bmp", Bytes{'o', 'l', 'd'});
                            return true;
                        },
                    .isTheTexture = false},
        Destination{.name = "NothingYet", .target = "new.bmp", .make = Nothing, .isTheTexture = false},
#ifndef _WIN32
        // Only where an open file has an identity: Windows gives the texture read none, and there its path decides.
        Destination{.name = "AnotherFileInTheTexturesPlaceSinceItWasRead",
                    .target = "summer.bmp",
                    .make =
                        [](const std::filesystem::path &folder) {
                            // Renaming puts a different file under the texture's name. Writing
                            // over summer.bmp in place would keep the same file, and the answer
                            // would rightly be that it is the texture.
                            WriteBytes(folder / "other.bmp", Bytes{'o', 't', 'h', 'e', 'r'});
                            std::filesystem::rename(folder / "other.bmp", folder / "summer.bmp");
                            return true;
                        },
                    .isTheTexture = false},
#endif
        Destination{.name = "ALinkLeadingNowhere",
                    .target = "dangling.bmp",
                    .make =
                        [](const std::filesystem::path &folder) {
                            // gone.bmp is never made, so there is no file to compare with. The
                            // destination is not the texture, and the write must still succeed.
                            return Link(folder, "gone.bmp", "dangling.bmp", LinkKind::Symbolic);
                        },
                    .isTheTexture = false}),
    testing::RowName());

TEST(RewriteTexture, ReplacesAnExistingTarget)
{
    TempDir dir;
    const Bytes source = tools::EncodeBitmap8(FallFixture(8, 8));
    WriteBytes(dir / "summer.bmp", source);
    // 5000 bytes are more than the 1142 of the result, so any tail left from the old file would
    // break the comparison.
    WriteBytes(dir / "target.bmp", Bytes(5000, 0xAB));
    season::SnowGenerator snow;
    ASSERT_TRUE(RewriteTexture(dir / "summer.bmp", dir / "target.bmp", season::Season::Fall, 10, snow).Ok());
    EXPECT_EQ(ReadBytes(dir / "target.bmp"), ExpectedFall(source));
}

// Every file in the folder, so a test can show no temporary file was left.
std::vector<std::string> FileNames(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no set order, so they are sorted to compare with a fixed
    // list.
    std::ranges::sort(names);
    return names;
}

TEST(RewriteTexture, AWriteThatFailsPartWayLeavesTheEarlierTargetWhole)
{
    TempDir dir;
    // 512 by 512 pixels make a file of 263222 bytes, well past the limit of 102400 set below, so
    // the write starts and then fails.
    WriteBytes(dir / "summer.bmp", tools::EncodeBitmap8(FallFixture(512, 512)));
    const Bytes good = tools::EncodeBitmap8(FallFixture(8, 8));
    WriteBytes(dir / "fall.bmp", good);

    // The body runs in a child process, where a failed GoogleTest check would not reach this one.
    // It therefore folds its conditions into 0 or 1, while the files it touches are the real ones
    // and can be checked afterwards.
    const auto result = testing::RunWithFileSizeLimit(100 * 1024, [&] {
        season::SnowGenerator snow;
        const RewriteResult rewrite =
            RewriteTexture(dir / "summer.bmp", dir / "fall.bmp", season::Season::Fall, 10, snow);
        return !rewrite.Ok() && rewrite.Error().targetFailure == TargetFailure::WriteFailed &&
                       rewrite.Error().reason == std::errc::file_too_large
                   ? 0
                   : 1;
    });
    if (!result)
        GTEST_SKIP() << "no file size limit can be set for a process here";
    EXPECT_EQ(*result, 0) << "the write fails and says so";
    EXPECT_EQ(ReadBytes(dir / "fall.bmp"), good);
    // Besides the untouched target, no partly written temporary file may stay in the folder.
    EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"fall.bmp", "summer.bmp"}));
}

TEST(RewriteTexture, ALinkAtTheTargetIsReplacedNotWrittenThrough)
{
    TempDir dir;
    const Bytes source = tools::EncodeBitmap8(FallFixture(8, 8));
    WriteBytes(dir / "summer.bmp", source);
    WriteBytes(dir / "elsewhere.bmp", Bytes{'m', 'i', 'n', 'e'});
    std::error_code noLink;
    std::filesystem::create_symlink(dir / "elsewhere.bmp", dir / "fall.bmp", noLink);
    if (noLink)
        GTEST_SKIP() << "no symbolic link can be made here: " << noLink.message();
    season::SnowGenerator snow;
    ASSERT_TRUE(RewriteTexture(dir / "summer.bmp", dir / "fall.bmp", season::Season::Fall, 10, snow).Ok());
    // The name must now be a plain file holding the result. Writing through the link would have
    // left the link in place and changed elsewhere.bmp.
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "fall.bmp"));
    EXPECT_EQ(ReadBytes(dir / "fall.bmp"), ExpectedFall(source));
    EXPECT_EQ(ReadBytes(dir / "elsewhere.bmp"), (Bytes{'m', 'i', 'n', 'e'}));
}

TEST(RewriteTexture, FullDiskIsReported)
{
    // This device can be opened, but each write to it fails for lack of space, so the error comes
    // from writing and not from opening.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    WriteBytes(dir / "summer.bmp", tools::EncodeBitmap8(FallFixture(64, 64)));
    season::SnowGenerator snow;
    const RewriteResult result = RewriteTexture(dir / "summer.bmp", "/dev/full", season::Season::Fall, 10, snow);
    ASSERT_FALSE(result.Ok());
    EXPECT_FALSE(result.Error().sourceFault);
    EXPECT_EQ(result.Error().targetFailure, TargetFailure::WriteFailed);
    EXPECT_EQ(result.Error().reason, std::errc::no_space_on_device);
}

// The rules written out again in the plainest way, whole file in memory, to compare with the block-wise rewrite
// on arbitrary bytes and lengths around the header, the colour table and the copy blocks.
Bytes Reference(Bytes bytes, season::Season season, int number, std::uint32_t &state)
{
    // Short input is filled with zeros up to the end of the colour table; longer input keeps its
    // length, and the bytes after the table are not touched.
    if (bytes.size() < season::kPixelOffset)
        bytes.resize(season::kPixelOffset, 0);
    for (std::size_t e = 0; e < 256; ++e) {
        std::uint8_t *p = bytes.data() + season::kHeaderBytes + e * 4;
        const int b = p[0], g = p[1], r = p[2];
        // Both comparisons are strict: an entry whose blue only equals red or green is changed.
        if (b > r && b > g)
            continue;
        // The cap at 255 comes before the subtraction, so the order matters: blue 250 with number
        // 12 gives 274, capped to 255, then 243. Red is only raised and capped.
        if (season == season::Season::Fall) {  // Closed form, valid for adjustments from 0 to 255.
            p[0] = static_cast<std::uint8_t>(std::min(b + 2 * number, 255) - number);
            p[1] = static_cast<std::uint8_t>(std::min(g + 2 * number, 255) - number);
            p[2] = static_cast<std::uint8_t>(std::min(r + 3 * number, 255));
            continue;
        }
        const int b2 = std::min(b + 30, 255), g2 = std::min(g + 30, 255), r2 = std::min(r + 30, 255);
        // The mean is a whole-number division and must be above the number: 90, 130 and 120 give
        // 113, which snows at 105 but not at 113.
        if ((b2 + g2 + r2) / 3 > number) {
            // The unsigned product wraps at 32 bits, and the wrapped state is what the next draw
            // starts from. The remainder by 20 keeps the greys between 236 and 255. The caller
            // holds the state so that it runs on across files.
            state = state * 22695477u + 1u;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 - ((state >> 16) & 0x7FFF) % 20);
        } else {
            p[0] = static_cast<std::uint8_t>(b2);
            p[1] = static_cast<std::uint8_t>(g2);
            p[2] = static_cast<std::uint8_t>(r2);
        }
    }
    return bytes;
}

TEST(RewriteTexture, MatchesThePlainRulesOnArbitraryBytes)
{
    TempDir dir;
    // Each boundary is tried one byte short, exact and one byte over, since a block-wise copy goes
    // wrong most easily there.
    const std::size_t sizes[] = {0,
                                 1,
                                 season::kHeaderBytes - 1,
                                 season::kHeaderBytes,
                                 season::kHeaderBytes + 1,
                                 season::kPixelOffset - 1,
                                 season::kPixelOffset,
                                 season::kPixelOffset + 1,
                                 262143,
                                 262144,
                                 262145,
                                 262144 + season::kPixelOffset,
                                 600001};
    // The extremes reach the ends of the rules. Winter -5 turns every entry that is not bluish to
    // snow, as a raised mean is at least 30. Fall 0 changes nothing, and fall 255 gives blue 0,
    // green 0 and red 255.
    const std::pair<season::Season, int> numbers[] = {{season::Season::Winter, -5},  {season::Season::Winter, 70},
                                                      {season::Season::Winter, 200}, {season::Season::Fall, 0},
                                                      {season::Season::Fall, 12},    {season::Season::Fall, 255}};
    // A fixed start makes the same bytes on every run, so a failure can be repeated.
    std::uint32_t noise = 12345;
    season::SnowGenerator snow;
    season::SnowGenerator memorySnow;  // For the rewrite held in memory, which must agree byte for byte.
    // Must equal the state of a new generator. All three sequences then go through the same files
    // and numbers in the same order, which keeps them in step.
    std::uint32_t referenceState = 1;
    for (const std::size_t size : sizes) {
        Bytes source(size);
        for (std::uint8_t &byte : source) {
            noise = noise * 1103515245u + 12345u;
            // Takes bits 23 to 30; the low bits of such a generator repeat after short periods.
            byte = static_cast<std::uint8_t>(noise >> 23);
        }
        WriteBytes(dir / "in.bmp", source);
        for (const auto &[season, number] : numbers) {
            ASSERT_TRUE(RewriteTexture(dir / "in.bmp", dir / "out.bmp", season, number, snow).Ok());
            const Bytes expected = Reference(source, season, number, referenceState);
            ASSERT_EQ(ReadBytes(dir / "out.bmp"), expected)
                << size << " bytes, " << season::SeasonName(season) << " " << number;
            // A copy, because the rewrite works in place and the source is needed for the next
            // number. For short sources it must also grow the bytes to the reference's length.
            Bytes inMemory = source;
            season::RewriteTextureBytes(inMemory, season, number, memorySnow);
            ASSERT_EQ(inMemory, expected)
                << "in memory: " << size << " bytes, " << season::SeasonName(season) << " " << number;
        }
    }
    // Equal end states show that the same number of draws was made, even where a lost or extra
    // draw left no mark in the last output.
    EXPECT_EQ(snow.State(), referenceState);
    EXPECT_EQ(memorySnow.State(), referenceState);
}

// A source and what the result must say about its form; no value means it is a proper palette
// texture.
struct MismatchCase {
    const char *name;
    Bytes source;
    std::optional<std::string> mismatch;
};

// Cuts the bytes to the given count, which must not be above their number, or zeros would be added
// instead.
Bytes FirstBytes(Bytes bytes, std::size_t count)
{
    bytes.resize(count);
    return bytes;
}

class RewriteMismatch : public ::testing::TestWithParam<MismatchCase> {};

// How the source differs from a palette texture comes from the bytes the conversion read, not from a second look
// at a file that may have changed since.
TEST_P(RewriteMismatch, IsToldFromTheConvertedBytes)
{
    TempDir dir;
    WriteBytes(dir / "in.bmp", GetParam().source);
    season::SnowGenerator snow;
    const RewriteResult result = RewriteTexture(dir / "in.bmp", dir / "out.bmp", season::Season::Fall, 10, snow);
    // A source of the wrong form is still converted; the mismatch is told beside a success and is
    // not an error.
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.Mismatch(), GetParam().mismatch);
}

// 20 bytes end inside the 54-byte header, and the empty source has no header at all; both get the
// same text.
INSTANTIATE_TEST_SUITE_P(
    Sources, RewriteMismatch,
    ::testing::Values(MismatchCase{"PaletteTexture", tools::EncodeBitmap8(FallFixture(4, 4)), std::nullopt},
                      MismatchCase{"CutInItsHeader", FirstBytes(tools::EncodeBitmap8(FallFixture(4, 4)), 20),
                                   testing::kNotABitmap},
                      MismatchCase{"Empty", {}, testing::kNotABitmap}),
    testing::RowName());

}  // namespace
}  // namespace hoarvale::texture_file
