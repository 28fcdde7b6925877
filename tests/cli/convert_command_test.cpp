#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "hive_test_files.h"
#include "platform/core/replacement_file.h"
#include "texture_file/texture_file.h"

namespace hoarvale {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::SnowyTexture;
using testing::TempDir;
using testing::WriteBytes;

class ConvertCommand : public ::testing::Test {
protected:
    testing::ProcessResult Run(const std::vector<std::string> &arguments) { return testing::RunInProcess(arguments); }
    std::string At(const char *name) const { return (dir_ / name).string(); }

    TempDir dir_;
};

TEST_F(ConvertCommand, WritesTheWinterVariantWithAFreshSnowSequence)
{
    const Bytes source = SnowyTexture();
    WriteBytes(dir_ / "010203s1.bmp", source);
    const auto result = Run({"convert", "winter", "105", At("010203s1.bmp"), At("010203w1.bmp")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const Bytes expected = testing::FreshWinterEntries();
    const Bytes out = ReadBytes(dir_ / "010203w1.bmp");
    ASSERT_EQ(out.size(), source.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_EQ(Bytes(out.begin() + season::kPixelOffset, out.end()), Bytes(16, 0xFF));
}

TEST_F(ConvertCommand, TakesANegativeNumberAsAValue)
{
    WriteBytes(dir_ / "in.bmp", Bytes(season::kPixelOffset, 0));
    const auto result = Run({"convert", "fall", "-10", At("in.bmp"), At("out.bmp")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Bytes out = ReadBytes(dir_ / "out.bmp");
    // Black with fall -10: everything held at 0, then green and blue raised by 10.
    EXPECT_EQ(Bytes(out.begin() + season::kHeaderBytes, out.begin() + season::kHeaderBytes + 4), (Bytes{10, 10, 0, 0}));
}

TEST_F(ConvertCommand, APlusSignLeavesTheNumberAsItIs)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    const auto plain = Run({"convert", "winter", "105", At("in.bmp"), At("plain.bmp")});
    const auto withPlus = Run({"convert", "winter", "+105", At("in.bmp"), At("plus.bmp")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(withPlus.exitCode, 0) << withPlus.err;
    // Each run starts the same snow sequence, so the same threshold writes the same bytes.
    EXPECT_EQ(ReadBytes(dir_ / "plus.bmp"), ReadBytes(dir_ / "plain.bmp"));
}

TEST_F(ConvertCommand, ReportsFilesItCannotUse)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    WriteBytes(dir_ / "huge.bmp", {});
    std::filesystem::resize_file(dir_ / "huge.bmp", 64 * 1024 * 1024 + 1);
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
        std::string reason;
    };
    const Case cases[] = {
        {{"convert", "winter", "70", At("missing.bmp"), At("out.bmp")}, At("missing.bmp"), "No such file"},
        {{"convert", "fall", "12", At("in.bmp"), At("nowhere/out.bmp")}, At("nowhere/out.bmp"), "No such file"},
        {{"convert", "fall", "12", At("in.bmp"), At("in.bmp")}, At("in.bmp"), "source file"},
        {{"convert", "fall", "12", "/dev/zero", At("out.bmp")}, "/dev/zero", "not a regular file"},
        {{"convert", "fall", "12", At("huge.bmp"), At("out.bmp")}, At("huge.bmp"), "larger than 64 MiB"},
        // Windows refuses such a name outright.
        {{"convert", "fall", "12", At("two\nlines\x1b[2J.bmp"), At("out.bmp")}, At("two\\nlines\\x1b[2J.bmp"),
         testing::kControlCharactersInFileNames ? "No such file" : "Invalid argument"},
    };
    for (const Case &c : cases) {
        const auto result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.named;
        EXPECT_EQ(result.err.rfind("hoarvale: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line: " << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.bmp"));
    EXPECT_EQ(ReadBytes(dir_ / "in.bmp"), SnowyTexture());
}

TEST_F(ConvertCommand, AFailedWriteKeepsTheEarlierTarget)
{
    tools::Bitmap8 large;
    large.width = large.height = 512;
    large.pixels.assign(512 * 512, 7);
    WriteBytes(dir_ / "in.bmp", tools::EncodeBitmap8(large));
    WriteBytes(dir_ / "out.bmp", SnowyTexture());
    // The program may write 100 KiB per file, and the texture is larger: the write fails part way.
    const auto result = testing::RunWithFileSizeLimit(100 * 1024, [&] {
        const auto limited = Run({"convert", "fall", "12", At("in.bmp"), At("out.bmp")});
        return limited.exitCode == 1 && limited.err.find("File too large") != std::string::npos ? 0 : 1;
    });
    if (!result)
        GTEST_SKIP() << "no file size limit can be set for a process here";
    EXPECT_EQ(*result, 0) << "exit 1, naming the reason";
    EXPECT_EQ(ReadBytes(dir_ / "out.bmp"), SnowyTexture()) << "the earlier target is whole";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 2)
        << "no temporary file is left";
}

// A disk must never be written over as if it were a texture: neither when the target names it nor through a link.
TEST_F(ConvertCommand, RefusesABlockDeviceEvenThroughALink)
{
    const Bytes disk(64 * 1024, 0x5A);
    WriteBytes(dir_ / "disk.img", disk);
    const testing::LoopDevice device(dir_ / "disk.img");
    if (device.path().empty())
        GTEST_SKIP() << device.reason();
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    std::filesystem::create_symlink(device.path(), dir_ / "out.bmp");
    for (const std::string &target : {At("out.bmp"), device.path().string()}) {
        const auto result = Run({"convert", "fall", "12", At("in.bmp"), target});
        EXPECT_EQ(result.exitCode, 1) << target;
        EXPECT_EQ(result.err, "hoarvale: cannot write '" + target + "': a block device is never written\n");
    }
    EXPECT_EQ(ReadBytes(device.path()), disk);
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "out.bmp"));
}

// Temporary files a killed run left for the target go; those of other targets, and the one a running writer
// holds, stay.
TEST_F(ConvertCommand, RemovesWhatKilledRunsLeftForTheTarget)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    for (const char *name : {".out.bmp.tmp-a1B2c3", ".other.bmp.tmp-a1B2c3"})
        testing::WriteText(dir_ / name, "left by a killed run");
    platform::ReplacementFile running(dir_ / "out.bmp");
    ASSERT_TRUE(running.Write(std::string_view("a running writer's")));

    const auto result = Run({"convert", "fall", "12", At("in.bmp"), At("out.bmp")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> hidden;
    for (const auto &entry : std::filesystem::directory_iterator(dir_.path()))
        if (entry.path().filename().string().starts_with('.'))
            hidden.push_back(entry.path().filename().string());
    ASSERT_EQ(hidden.size(), 2u) << ::testing::PrintToString(hidden);
    EXPECT_TRUE(std::ranges::count(hidden, ".other.bmp.tmp-a1B2c3"));
    EXPECT_TRUE(running.Commit()) << running.Error().message();
    EXPECT_EQ(testing::ReadText(dir_ / "out.bmp"), "a running writer's");
}

TEST_F(ConvertCommand, WarnsAboutSourcesThatAreNoPaletteTexture)
{
    tools::Bitmap8 texture;
    texture.width = texture.height = 2;
    texture.pixels.assign(4, 1);
    Bytes trueColour = tools::EncodeBitmap8(texture);
    trueColour[28] = 24;
    WriteBytes(dir_ / "photo.bmp", trueColour);
    WriteBytes(dir_ / "notes.txt", Bytes(2000, 'a'));
    WriteBytes(dir_ / "texture.bmp", tools::EncodeBitmap8(texture));
    const std::pair<std::string, std::string> cases[] = {
        {"photo.bmp", "a 24-bit bitmap"},
        {"notes.txt", "not a bitmap"},
        {"texture.bmp", ""},
    };
    for (const auto &[name, kind] : cases) {
        const auto result = Run({"convert", "fall", "12", At(name.c_str()), At("out.bmp")});
        EXPECT_EQ(result.exitCode, 0) << name;
        EXPECT_EQ(result.err, kind.empty() ? ""
                                           : "hoarvale: warning: '" + At(name.c_str()) +
                                                 "' is not an 8-bit palette texture (" + kind +
                                                 "); its bytes 54 to 1077 were rewritten as a colour table\n");
        EXPECT_EQ(ReadBytes(dir_ / "out.bmp").size(), std::max<std::size_t>(1078, ReadBytes(dir_ / name).size()))
            << "converted all the same";
    }
}

TEST_F(ConvertCommand, RejectsWrongUsageWithExitTwo)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"paint"},
        {"convert"},
        {"convert", "winter", "70", At("in.bmp")},
        {"convert", "spring", "70", At("in.bmp"), At("out.bmp")},
        {"convert", "winter", "seventy", At("in.bmp"), At("out.bmp")},
        {"convert", "winter", "70.5", At("in.bmp"), At("out.bmp")},
        {"convert", "winter", "+", At("in.bmp"), At("out.bmp")},
        {"convert", "winter", "++5", At("in.bmp"), At("out.bmp")},
        {"convert", "winter", "+-5", At("in.bmp"), At("out.bmp")},
        {"convert", "winter", " 5", At("in.bmp"), At("out.bmp")},
        {"convert", "winter", "99999999999", At("in.bmp"), At("out.bmp")},
        {"convert", "winter", "70", At("in.bmp"), At("out.bmp"), "extra"},
        {"convert", "--force", "winter", "70", At("in.bmp"), At("out.bmp")},
    };
    for (const auto &arguments : cases) {
        const auto result = Run(arguments);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(arguments);
        EXPECT_NE(result.err.find("hoarvale: "), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.bmp"));
}

TEST_F(ConvertCommand, DoubleDashLetsANameStartWithDashes)
{
    WriteBytes(dir_ / "--in.bmp", SnowyTexture());
    const auto result = Run({"convert", "--", "fall", "12", At("--in.bmp"), At("--out.bmp")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "--out.bmp"));
}

TEST_F(ConvertCommand, HelpAndVersion)
{
    const auto help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("convert winter|fall N SOURCE TARGET"), std::string::npos) << help.out;

    const auto commandHelp = Run({"convert", "--help"});
    EXPECT_EQ(commandHelp.exitCode, 0);
    EXPECT_NE(commandHelp.out.find("Usage: hoarvale convert"), std::string::npos) << commandHelp.out;

    const auto version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("hoarvale ", 0), 0u) << version.out;
}

}  // namespace
}  // namespace hoarvale
