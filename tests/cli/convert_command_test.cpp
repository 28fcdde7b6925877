#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "cli/cli_test_support.h"
#include "platform/files/replacement_file.h"
#include "season/texture_rewrite.h"
#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/hive_test_files.h"
#include "support/loop_device.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/processes.h"
#include "support/resource_limits.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "texture_file/texture_file.h"

namespace hoarvale {
namespace {

using platform::ReadOnlyError;
using testing::Bytes;
using testing::InFolder;
using testing::PrintTo;
using testing::ReadBytes;
using testing::SnowyTexture;
using testing::TempDir;
using testing::WriteBytes;

// GoogleTest builds a new fixture object for each test, so tests share no folder and can reuse
// names such as in.bmp.
class ConvertCommand : public ::testing::Test {
protected:
    // This form of RunInProcess makes a new generator for the call, so two runs in one test
    // produce the same snow greys.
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

#ifdef _WIN32
// Elsewhere device names are names like any other. A device's name as the target, alone or in a folder, with or without
// an extension, is refused and named as such.
TEST_F(ConvertCommand, ADevicesNameAsTheTargetIsNeverWritten)
{
    WriteBytes(dir_ / "010203s1.bmp", SnowyTexture());
    for (const std::string &target : {std::string("NUL"), std::string("aux"), At("PRN.bmp"), At("com1.tex.bmp")}) {
        SCOPED_TRACE(target);
        const auto result = Run({"convert", "winter", "105", At("010203s1.bmp"), target});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "hoarvale: '" + target + "' names a device, which is never written\n");
    }
}
#endif

TEST_F(ConvertCommand, TakesANegativeNumberAsAValue)
{
    // Zeros up to the pixels give a black palette but no real bitmap header. Such a source is
    // still converted, with a warning, so the error text serves only as the failure message here.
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
    // Only the sign differs from the run before, and the outputs have separate names so that both
    // can be read back.
    const auto withPlus = Run({"convert", "winter", "+105", At("in.bmp"), At("plus.bmp")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(withPlus.exitCode, 0) << withPlus.err;
    // Each run starts the same snow sequence, so the same threshold writes the same bytes.
    EXPECT_EQ(ReadBytes(dir_ / "plus.bmp"), ReadBytes(dir_ / "plain.bmp"));
}

// A conversion that cannot be done: the words after the program's name, and the file and reason its one line of
// error names. "@" stands for the test's folder, which holds a texture in.bmp and a file too large, huge.bmp.
struct UnusableFile {
    const char *name;
    std::vector<std::string> arguments;
    std::string named;
    std::string reason;
};

// The fixture is a plain Test, so the row has to come in through WithParamInterface as a second
// base.
class ConvertUnusableFile : public ConvertCommand, public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(ConvertUnusableFile, IsReportedAndNothingIsWritten)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    WriteBytes(dir_ / "huge.bmp", {});
    std::filesystem::resize_file(dir_ / "huge.bmp", testing::kTextureLimitBytes + 1);
    const auto result = Run(InFolder(dir_.path(), GetParam().arguments));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("hoarvale: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(InFolder(dir_.path(), GetParam().named)), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(GetParam().reason), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line: " << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.bmp"));
    EXPECT_EQ(ReadBytes(dir_ / "in.bmp"), SnowyTexture());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertUnusableFile,
    ::testing::Values(
        UnusableFile{"MissingSource",
                     {"convert", "winter", "70", "@/missing.bmp", "@/out.bmp"},
                     "@/missing.bmp",
                     "No such file"},
        UnusableFile{"MissingTargetFolder",
                     {"convert", "fall", "12", "@/in.bmp", "@/nowhere/out.bmp"},
                     "@/nowhere/out.bmp",
                     "No such file"},
        UnusableFile{"TargetIsTheSource", {"convert", "fall", "12", "@/in.bmp", "@/in.bmp"}, "@/in.bmp", "source file"},
        // A name too short for the season letter has no season name to be written under.
        UnusableFile{
            "NoSeasonNameBesideTheSource", {"convert", "fall", "12", "@/in.bmp"}, "@/in.bmp", "has no season letter"},
        UnusableFile{
            "NoSeasonNameInAFolder", {"convert", "fall", "12", "@/in.bmp", "@"}, "@/in.bmp", "has no season letter"},
        UnusableFile{"SourceIsADevice",
                     {"convert", "fall", "12", "/dev/zero", "@/out.bmp"},
                     "/dev/zero",
                     testing::kNotARegularFile},
        UnusableFile{"SourceTooLarge",
                     {"convert", "fall", "12", "@/huge.bmp", "@/out.bmp"},
                     "@/huge.bmp",
                     testing::LargerThanTheLimit()},
        // Windows refuses such a name outright.
        UnusableFile{"ControlCharactersInTheName",
                     {"convert", "fall", "12", "@/two\nlines\x1b[2J.bmp", "@/out.bmp"},
                     "@/two\\nlines\\x1b[2J.bmp",
                     testing::kControlCharactersInFileNames ? "No such file" : "Invalid argument"}),
    testing::RowName());

TEST_F(ConvertCommand, AFailedWriteKeepsTheEarlierTarget)
{
    // The pixels alone take 512 * 512 = 262,144 bytes, well over the 102,400 the limit below
    // allows, so the write cannot finish.
    tools::Bitmap8 large;
    large.width = large.height = 512;
    large.pixels.assign(512 * 512, 7);
    // Both files are written before the limit is set, as the source itself is larger than the
    // limit.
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
    // The two entries are in.bmp and out.bmp. A directory iterator also returns names that start
    // with a dot, so a leftover temporary file would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 2)
        << "no temporary file is left";
}

// A disk must never be written over as if it were a texture: neither when the target names it nor through a link.
TEST_F(ConvertCommand, RefusesABlockDeviceEvenThroughALink)
{
    // The disk is filled with one repeated byte and is far larger than the converted texture, so
    // even a partial write would show up in the comparison at the end.
    const Bytes disk(64 * 1024, 0x5A);
    WriteBytes(dir_ / "disk.img", disk);
    const testing::LoopDevice device(dir_ / "disk.img");
    // An empty path means that no loop device could be set up here, and the reason goes into the
    // skip message.
    if (device.path().empty())
        GTEST_SKIP() << device.reason();
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    std::filesystem::create_symlink(device.path(), dir_ / "out.bmp");
    // The link comes first, then the device by its own path. In both cases the message must repeat
    // the target as it was given, not the path that the link leads to.
    for (const std::string &target : {At("out.bmp"), device.path().string()}) {
        const auto result = Run({"convert", "fall", "12", At("in.bmp"), target});
        EXPECT_EQ(result.exitCode, 1) << target;
        EXPECT_EQ(result.err, "hoarvale: cannot write '" + target + "': a block device is never written\n");
    }
    // The device itself is read back, not the image file behind it.
    EXPECT_EQ(ReadBytes(device.path()), disk);
    // Renaming a finished file over the target would have put a regular file where the link was.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "out.bmp"));
}

// Temporary files a killed run left for the target go; those of other targets, and the one a running writer
// holds, stay. The target exists already, so the running writer's file has a name from the start.
TEST_F(ConvertCommand, RemovesWhatKilledRunsLeftForTheTarget)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    WriteBytes(dir_ / "out.bmp", SnowyTexture());
    // The two names differ only in the target they were made for, out.bmp or other.bmp, so a
    // clean-up that matched just the ".tmp-" part would remove both.
    for (const char *name : {".out.bmp.tmp-a1B2c3", ".other.bmp.tmp-a1B2c3"})
        testing::WriteText(dir_ / name, "left by a killed run");
    // This writer stays open and uncommitted during the conversion below, in the place of another
    // program writing to the same target.
    platform::ReplacementFile running(dir_ / "out.bmp");
    ASSERT_TRUE(running.Write(std::string_view("a running writer's")));

    const auto result = Run({"convert", "fall", "12", At("in.bmp"), At("out.bmp")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> hidden;
    for (const auto &entry : std::filesystem::directory_iterator(dir_.path()))
        if (entry.path().filename().string().starts_with('.'))
            hidden.push_back(entry.path().filename().string());
    // What remains is the leftover of other.bmp and the running writer's own file; the leftover of
    // out.bmp is gone.
    ASSERT_EQ(hidden.size(), 2u) << ::testing::PrintToString(hidden);
    EXPECT_TRUE(std::ranges::count(hidden, ".other.bmp.tmp-a1B2c3"));
    // The commit can succeed only if the conversion left the writer's temporary file in place. Its
    // text then replaces the texture that the conversion had just put there.
    EXPECT_TRUE(running.Commit()) << running.Error().message();
    EXPECT_EQ(testing::ReadText(dir_ / "out.bmp"), "a running writer's");
}

// A 2x2 texture of 256 colours.
Bytes SmallTexture()
{
    tools::Bitmap8 texture;
    texture.width = texture.height = 2;
    texture.pixels.assign(4, 1);
    return tools::EncodeBitmap8(texture);
}

Bytes TrueColourBitmap()
{
    Bytes bitmap = SmallTexture();
    // Byte 28 of a bitmap file is the low byte of its bits per pixel. Only this claim changes,
    // from 8 to 24; the rest is still the small palette texture.
    bitmap[28] = 24;
    return bitmap;
}

// A source file, and what the warning about it calls it; none for a palette texture.
struct SourceKind {
    const char *name;
    const char *file;
    Bytes bytes;
    std::string kind;
};

// The row holds the source's bytes itself, so the test needs no file prepared beforehand.
class ConvertSourceKind : public ConvertCommand, public ::testing::WithParamInterface<SourceKind> {};

TEST_P(ConvertSourceKind, IsConvertedWithAWarningUnlessItIsAPaletteTexture)
{
    WriteBytes(dir_ / GetParam().file, GetParam().bytes);
    const auto result = Run({"convert", "fall", "12", At(GetParam().file), At("out.bmp")});
    EXPECT_EQ(result.exitCode, 0);
    // The whole text is compared, so a palette texture must give no output here at all. The range
    // in the warning counts both ends: 54 to 1077 is 1024 bytes, or 256 entries of four bytes.
    EXPECT_EQ(result.err, GetParam().kind.empty()
                              ? ""
                              : "hoarvale: warning: '" + At(GetParam().file) + "' is not an 8-bit palette texture (" +
                                    GetParam().kind + "); its bytes 54 to 1077 were rewritten as a colour table\n");
    // The lower bound of 1078 is the 54 header bytes plus the 1024 of the colour table. The text
    // file is longer than that and keeps its 2000 bytes.
    EXPECT_EQ(ReadBytes(dir_ / "out.bmp").size(), std::max<std::size_t>(1078, GetParam().bytes.size()))
        << "converted all the same";
}

INSTANTIATE_TEST_SUITE_P(Sources, ConvertSourceKind,
                         ::testing::Values(SourceKind{"TrueColourBitmap", "photo.bmp", TrueColourBitmap(),
                                                      "a 24-bit bitmap"},
                                           SourceKind{"TextFile", "notes.txt", Bytes(2000, 'a'), testing::kNotABitmap},
                                           SourceKind{"PaletteTexture", "texture.bmp", SmallTexture(), ""}),
                         testing::RowName());

// Words after the program's name that are no conversion; "@" stands for the test's folder, which holds in.bmp.
struct WrongUsage {
    const char *name;
    std::vector<std::string> arguments;
};

class ConvertWrongUsage : public ConvertCommand, public ::testing::WithParamInterface<WrongUsage> {};

// The arguments must be turned down before any file is written. The source exists, so a row that
// names it cannot fail merely because the file is missing.
TEST_P(ConvertWrongUsage, IsRejectedWithExitTwo)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    const auto result = Run(InFolder(dir_.path(), GetParam().arguments));
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("hoarvale: "), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ConvertWrongUsage,
    ::testing::Values(WrongUsage{"NoCommand", {}}, WrongUsage{"UnknownCommand", {"paint"}},
                      WrongUsage{"ConvertAlone", {"convert"}}, WrongUsage{"NoSource", {"convert", "winter", "70"}},
                      WrongUsage{"UnknownSeason", {"convert", "spring", "70", "@/in.bmp", "@/out.bmp"}},
                      WrongUsage{"NumberAsAWord", {"convert", "winter", "seventy", "@/in.bmp", "@/out.bmp"}},
                      WrongUsage{"Fraction", {"convert", "winter", "70.5", "@/in.bmp", "@/out.bmp"}},
                      WrongUsage{"SignAlone", {"convert", "winter", "+", "@/in.bmp", "@/out.bmp"}},
                      WrongUsage{"TwoPlusSigns", {"convert", "winter", "++5", "@/in.bmp", "@/out.bmp"}},
                      WrongUsage{"PlusThenMinus", {"convert", "winter", "+-5", "@/in.bmp", "@/out.bmp"}},
                      WrongUsage{"LeadingBlank", {"convert", "winter", " 5", "@/in.bmp", "@/out.bmp"}},
                      WrongUsage{"BeyondThirtyTwoBits", {"convert", "winter", "99999999999", "@/in.bmp", "@/out.bmp"}},
                      WrongUsage{"StandardInputTwice", {"convert", "winter", "70", "-", "-", "@"}},
                      WrongUsage{"UnknownOption", {"convert", "--overwrite", "winter", "70", "@/in.bmp", "@/out.bmp"}}),
    testing::RowName());

// The fall variant of SnowyTexture at 12, which draws no snow.
Bytes FallResult()
{
    // The expected bytes come from the rewriting function itself, so tests that use them check
    // where and how the command writes rather than the colour arithmetic. The generator is there
    // because the call takes one.
    Bytes result = SnowyTexture();
    season::SnowGenerator snow;
    season::RewriteTextureBytes(result, season::Season::Fall, 12, snow);
    return result;
}

// Every file below the folder, by its path inside it.
std::vector<std::string> FilesBelow(const std::filesystem::path &folder)
{
    // Links to files and pipes are listed as well, since only directories are left out. Paths use
    // forward slashes on every platform, and sorting is needed because the iterator's order is
    // unspecified.
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(entry.path().lexically_relative(folder).generic_string());
    std::ranges::sort(files);
    return files;
}

// Where the result goes for each form of the target; "@" stands for the test's folder, which holds the texture
// Texture/010203s1.bmp and an empty folder out.
struct TargetForm {
    const char *name;
    std::vector<std::string> arguments;
    std::string result;  // Inside the test's folder.
};

class ConvertTargetForm : public ConvertCommand, public ::testing::WithParamInterface<TargetForm> {};

TEST_P(ConvertTargetForm, PutsTheResultWhereTheTargetSays)
{
    // The source lies one folder down, so a result put beside it can be told from one put in the
    // test's folder or in out.
    std::filesystem::create_directories(dir_ / "Texture");
    std::filesystem::create_directories(dir_ / "out");
    WriteBytes(dir_ / "Texture" / "010203s1.bmp", SnowyTexture());
    const auto result = Run(InFolder(dir_.path(), GetParam().arguments));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected{"Texture/010203s1.bmp", GetParam().result};
    // FilesBelow returns a sorted list, so this one must be sorted too. Texture/010203f1.bmp comes
    // before the source, while a result in out comes after it, as capitals sort before small
    // letters.
    std::ranges::sort(expected);
    EXPECT_EQ(FilesBelow(dir_.path()), expected) << "the result and nothing else beside the texture";
    EXPECT_EQ(ReadBytes(dir_ / GetParam().result), FallResult());
}

// Without a file name in the target, the result takes the source's name with the season letter
// changed: 010203s1 becomes 010203f1. A target that names a file is used as it stands.
INSTANTIATE_TEST_SUITE_P(
    Targets, ConvertTargetForm,
    ::testing::Values(
        TargetForm{"NoneBesideTheSource", {"convert", "fall", "12", "@/Texture/010203s1.bmp"}, "Texture/010203f1.bmp"},
        TargetForm{"AFolder", {"convert", "fall", "12", "@/Texture/010203s1.bmp", "@/out"}, "out/010203f1.bmp"},
        TargetForm{"AFolderWithADelimiterAfterIt",
                   {"convert", "fall", "12", "@/Texture/010203s1.bmp", "@/out/"},
                   "out/010203f1.bmp"},
        TargetForm{"AFile", {"convert", "fall", "12", "@/Texture/010203s1.bmp", "@/out/mine.bmp"}, "out/mine.bmp"}),
    testing::RowName());

// What stands where a conversion writes, in the test's folder beside the texture Texture/010203s1.bmp.
enum class Standing { SeasonFile, ReadOnlySeasonFile, LinkLeadingNowhere };

// A conversion that meets something where it writes; "@" stands for the test's folder. The message is the whole of
// standard error, with PATH for the season file's path; none when it writes.
struct ExistingTarget {
    const char *name;
    Standing standing;
    std::vector<std::string> arguments;
    std::optional<std::string> message;
};

class ConvertExistingTarget : public ConvertCommand, public ::testing::WithParamInterface<ExistingTarget> {};

// Nothing a conversion replaces is kept: the season file beside the source is replaced only with --force, a TARGET
// named is replaced, and a read-only file never is.
TEST_P(ConvertExistingTarget, IsReplacedOnlyWhenNamedOrForced)
{
    const ExistingTarget &row = GetParam();
    std::filesystem::create_directories(dir_ / "Texture");
    WriteBytes(dir_ / "Texture" / "010203s1.bmp", SnowyTexture());
    const std::filesystem::path season = dir_ / "Texture" / "010203f1.bmp";
    if (row.standing == Standing::LinkLeadingNowhere) {
        std::error_code error;
        std::filesystem::create_symlink(dir_ / "nowhere.bmp", season, error);
        if (error)
            GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
    } else {
        testing::WriteText(season, "the user's own");
    }
    if (row.standing == Standing::ReadOnlySeasonFile)
        std::filesystem::permissions(season,
                                     std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
    const auto result = Run(InFolder(dir_.path(), row.arguments));
    std::string expected = row.message.value_or("");
    if (const auto at = expected.find("PATH"); at != std::string::npos)
        expected.replace(at, 4, InFolder(dir_.path(), "@/Texture/010203f1.bmp"));
    EXPECT_EQ(result.err, expected);
    EXPECT_EQ(result.exitCode, row.message ? 1 : 0);
    if (!row.message) {
        EXPECT_EQ(ReadBytes(season), FallResult());
    } else if (row.standing == Standing::LinkLeadingNowhere) {
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(season)));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere.bmp"));
    } else {
        EXPECT_EQ(testing::ReadText(season), "the user's own");
    }
    EXPECT_EQ(FilesBelow(dir_ / "Texture"), (std::vector<std::string>{"010203f1.bmp", "010203s1.bmp"}))
        << "nothing is left beside them";
}

const std::string kLeftAsItIs = "hoarvale: 'PATH' is there already and is left as it is; convert --force replaces it\n";
const std::string kReadOnly = "hoarvale: cannot write 'PATH': " + ReadOnlyError().message() + "\n";

INSTANTIATE_TEST_SUITE_P(
    Targets, ConvertExistingTarget,
    ::testing::Values(ExistingTarget{"NoTargetLeavesTheSeasonFile",
                                     Standing::SeasonFile,
                                     {"convert", "fall", "12", "@/Texture/010203s1.bmp"},
                                     kLeftAsItIs},
                      ExistingTarget{"NoTargetLeavesALinkLeadingNowhere",
                                     Standing::LinkLeadingNowhere,
                                     {"convert", "fall", "12", "@/Texture/010203s1.bmp"},
                                     kLeftAsItIs},
                      ExistingTarget{"NoTargetLeavesAReadOnlySeasonFile",
                                     Standing::ReadOnlySeasonFile,
                                     {"convert", "fall", "12", "@/Texture/010203s1.bmp"},
                                     kLeftAsItIs},
                      ExistingTarget{"ForceReplacesTheSeasonFile",
                                     Standing::SeasonFile,
                                     {"convert", "--force", "fall", "12", "@/Texture/010203s1.bmp"},
                                     std::nullopt},
                      ExistingTarget{"ForceAfterTheOperands",
                                     Standing::SeasonFile,
                                     {"convert", "fall", "12", "@/Texture/010203s1.bmp", "--force"},
                                     std::nullopt},
                      ExistingTarget{"ForceNeverReplacesAReadOnlyFile",
                                     Standing::ReadOnlySeasonFile,
                                     {"convert", "--force", "fall", "12", "@/Texture/010203s1.bmp"},
                                     kReadOnly},
                      ExistingTarget{"ATargetFileIsReplaced",
                                     Standing::SeasonFile,
                                     {"convert", "fall", "12", "@/Texture/010203s1.bmp", "@/Texture/010203f1.bmp"},
                                     std::nullopt},
                      ExistingTarget{"ATargetFolderHasItsSeasonFileReplaced",
                                     Standing::SeasonFile,
                                     {"convert", "fall", "12", "@/Texture/010203s1.bmp", "@/Texture"},
                                     std::nullopt},
                      ExistingTarget{"AReadOnlyTargetIsNeverReplaced",
                                     Standing::ReadOnlySeasonFile,
                                     {"convert", "fall", "12", "@/Texture/010203s1.bmp", "@/Texture/010203f1.bmp"},
                                     kReadOnly}),
    testing::RowName());

// The season name of a texture that carries the season letter already is the texture itself, which no form of the
// target writes over.
TEST_F(ConvertCommand, NoTargetFormWritesOverTheSource)
{
    WriteBytes(dir_ / "010203f1.bmp", SnowyTexture());
    // The empty list leaves the target out, and the other one names the folder that holds the
    // source. Either way the name worked out for the result is 010203f1.bmp again.
    for (const std::vector<std::string> &target : {std::vector<std::string>{}, std::vector<std::string>{At("")}}) {
        std::vector<std::string> arguments{"convert", "fall", "12", At("010203f1.bmp")};
        arguments.insert(arguments.end(), target.begin(), target.end());
        const auto result = Run(arguments);
        EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(arguments);
        EXPECT_NE(result.err.find("it is the source file itself"), std::string::npos) << result.err;
    }
    EXPECT_EQ(ReadBytes(dir_ / "010203f1.bmp"), SnowyTexture());
    EXPECT_EQ(FilesBelow(dir_.path()), std::vector<std::string>{"010203f1.bmp"});
}

#ifndef _WIN32

// A target that cannot be replaced: a device, a pipe, or a link to one, or a link through which the system names one
// of the program's open files (/proc/PID/fd/N, where /dev/stdout leads).
enum class Straight { LinkToDevNull, Fifo, LinkToFifo, LinkToAnOpenFile, LinkToAFileOpenForAppending };

struct StraightTarget {
    const char *name;
    Straight kind;
};

class ConvertStraightTarget : public ConvertCommand, public ::testing::WithParamInterface<StraightTarget> {};

// Written straight into, never renamed over: the link stays, and nothing is made beside it.
TEST_P(ConvertStraightTarget, IsWrittenIntoAndNothingIsMadeBesideIt)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    const Straight kind = GetParam().kind;
    // The five kinds fall into two groups with their own set-up and checks, and the link to
    // /dev/null, which belongs to neither. What is written to that one cannot be read back.
    const bool fifo = kind == Straight::Fifo || kind == Straight::LinkToFifo;
    const bool openFile = kind == Straight::LinkToAnOpenFile || kind == Straight::LinkToAFileOpenForAppending;
    const std::filesystem::path pipe = dir_ / "pipe", file = dir_ / "file.bmp";
    // Only the appending case starts with content, to show that the result is added after it.
    const std::string earlier = kind == Straight::LinkToAFileOpenForAppending ? "kept" : "";
    int reader = -1, opened = -1;
    // The command runs in this same thread, so the read end has to be open before it starts.
    // Without O_NONBLOCK that open would wait for a writer that could not come until later.
    if (fifo) {
        if (!testing::MakeFifo(pipe))
            GTEST_SKIP() << "no named pipe can be made in a folder here";
        // Open before the program writes, so that it finds a reader; the result fits in the pipe's buffer.
        reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
    }
    if (openFile) {
        testing::WriteText(file, earlier);
        // Neither mode truncates the file. With O_APPEND, each write through the descriptor goes
        // to the end of the file.
        opened = open(file.c_str(), kind == Straight::LinkToAFileOpenForAppending ? O_WRONLY | O_APPEND : O_WRONLY);
        ASSERT_GE(opened, 0);
    }
    std::filesystem::path target = dir_ / "out.bmp";
    switch (kind) {
    case Straight::LinkToDevNull:
        std::filesystem::create_symlink("/dev/null", target);
        break;
    case Straight::Fifo:
        target = pipe;
        break;
    case Straight::LinkToFifo:
        std::filesystem::create_symlink(pipe, target);
        break;
    case Straight::LinkToAnOpenFile:
    case Straight::LinkToAFileOpenForAppending:
        // /proc/self means the process that follows the link. The command runs inside the test
        // process, so the descriptor number opened here is valid for it.
        std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(opened), target);
        break;
    }
    // The list is taken once the source and the target exist, so a difference after the run can
    // come only from the conversion.
    const auto before = FilesBelow(dir_.path());

    const auto result = Run({"convert", "fall", "12", At("in.bmp"), target.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(FilesBelow(dir_.path()), before);
    // In the Fifo row the target is the pipe itself, so there is no link to check.
    if (target != pipe) {
        EXPECT_TRUE(std::filesystem::is_symlink(target));
    }
    const Bytes expected = FallResult();
    if (fifo) {
        // The buffer has room for one byte more than expected, so a result that is too long fails
        // the comparison instead of being cut to fit.
        Bytes received(expected.size() + 1);
        const auto count = read(reader, received.data(), received.size());
        close(reader);
        // A failed read returns -1. Held at 0 it leaves an empty buffer and a plain mismatch,
        // where a direct cast to an unsigned size would ask for an enormous one.
        received.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        EXPECT_EQ(received, expected);
    }
    if (openFile) {
        close(opened);
        // The file must hold its earlier text followed by the texture: "kept" and then the result
        // in the appending row, and the result alone in the other.
        Bytes whole(earlier.begin(), earlier.end());
        whole.insert(whole.end(), expected.begin(), expected.end());
        EXPECT_EQ(ReadBytes(file), whole) << "written through the open file, what it held before kept";
    }
    EXPECT_EQ(ReadBytes(dir_ / "in.bmp"), SnowyTexture());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ConvertStraightTarget,
    ::testing::Values(StraightTarget{"LinkToDevNull", Straight::LinkToDevNull}, StraightTarget{"Fifo", Straight::Fifo},
                      StraightTarget{"LinkToFifo", Straight::LinkToFifo},
                      StraightTarget{"LinkToAnOpenFile", Straight::LinkToAnOpenFile},
                      StraightTarget{"LinkToAFileOpenForAppending", Straight::LinkToAFileOpenForAppending}),
    testing::RowName());

// The source held open for appending and named through the system's link to that open file is still the source.
TEST_F(ConvertCommand, ALinkToTheSourceOpenForAppendingIsTheSource)
{
    WriteBytes(dir_ / "in.bmp", SnowyTexture());
    const int opened = open((dir_ / "in.bmp").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(opened, 0);
    // The link leads to the descriptor, and the descriptor to in.bmp, so comparing the two names
    // as text would not show that they are one file. Writing through it would add the result to
    // the end of the source.
    std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(opened), dir_ / "out.bmp");
    const auto result = Run({"convert", "fall", "12", At("in.bmp"), At("out.bmp")});
    close(opened);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("it is the source file itself"), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(dir_ / "in.bmp"), SnowyTexture());
    // The refusal must leave the link as it was, neither removed nor replaced by a file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "out.bmp"));
}

#endif

TEST_F(ConvertCommand, DoubleDashLetsANameStartWithDashes)
{
    WriteBytes(dir_ / "--in.bmp", SnowyTexture());
    const auto result = Run({"convert", "--", "fall", "12", At("--in.bmp"), At("--out.bmp")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "--out.bmp"));
}

#ifndef _WIN32
// A source is found as a listed name is: in another letter case where its own spelling names no file, a folder of
// that spelling being none.
TEST_F(ConvertCommand, FindsASourceInAnotherLetterCase)
{
    WriteBytes(dir_ / "010203S1.BMP", SnowyTexture());
    std::filesystem::create_directories(dir_ / "010203s1.bmp");
    const auto result = Run({"convert", "fall", "12", At("010203s1.bmp"), At("out.bmp")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir_ / "out.bmp").size(), SnowyTexture().size());
}
#endif

// Several sources go into a folder, each under its season name, as cp takes them; a last word that is no folder
// fails before anything is written.
TEST_F(ConvertCommand, SeveralSourcesGoIntoAFolder)
{
    WriteBytes(dir_ / "010203s1.bmp", SnowyTexture());
    WriteBytes(dir_ / "010204S1.BMP", SnowyTexture());
    std::filesystem::create_directories(dir_ / "out");
    const auto result = Run({"convert", "fall", "12", At("010203s1.bmp"), At("010204S1.BMP"), At("out")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadBytes(dir_ / "out" / "010203f1.bmp"), ReadBytes(dir_ / "out" / "010204f1.BMP"));

    const auto notAFolder = Run({"convert", "fall", "12", At("010203s1.bmp"), At("010204S1.BMP"), At("nowhere")});
    EXPECT_EQ(notAFolder.exitCode, 1);
    EXPECT_EQ(notAFolder.err, "hoarvale: '" + At("nowhere") + "' is not a folder, which several SOURCEs go to\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
}

// Without a TARGET file, a source whose seventh character is no season letter has no name for its result: its
// seventh character would be written over ("summer.bmp" becoming "summerwbmp").
TEST_F(ConvertCommand, ASourceWithoutASeasonLetterNeedsATarget)
{
    WriteBytes(dir_ / "summer.bmp", SnowyTexture());
    const auto refused = Run({"convert", "winter", "70", At("summer.bmp")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "hoarvale: '" + At("summer.bmp") +
                               "' has no season letter ('s', 'w' or 'f') as its seventh character to name its result "
                               "by; name a TARGET file\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
    EXPECT_EQ(Run({"convert", "winter", "70", At("summer.bmp"), At("winter.bmp")}).exitCode, 0);
}

// A texture cut short anywhere before its last pixel is converted as ever, but named, with why: the window and the
// batch refuse it.
struct CutShort {
    const char *name;
    std::size_t bytes;
    std::string reason;
};

class ConvertCutShort : public ConvertCommand, public ::testing::WithParamInterface<CutShort> {};

TEST_P(ConvertCutShort, IsWarnedAbout)
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 64;
    bitmap.pixels.assign(64 * 64, 7);
    Bytes texture = tools::EncodeBitmap8(bitmap);
    texture.resize(GetParam().bytes);
    WriteBytes(dir_ / "010203s1.bmp", texture);
    const auto result = Run({"convert", "fall", "12", At("010203s1.bmp")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "hoarvale: warning: '" + At("010203s1.bmp") + "' is not an 8-bit palette texture (" +
                              GetParam().reason + "); its bytes 54 to 1077 were rewritten as a colour table\n");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "010203f1.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConvertCutShort,
    ::testing::Values(CutShort{"InItsHeaders", 20, testing::kNotABitmap},
                      CutShort{"InItsColourTable", 600, "cut short at 600 bytes, inside its colour table"},
                      CutShort{"InItsPixels", 1200,
                               "a bitmap the window cannot load: " + std::string(testing::kNotAValidBitmap)}),
    testing::RowName());

#ifndef _WIN32
// '-' as SOURCE is standard input, which may be a pipe: the result needs a TARGET to be named.
TEST_F(ConvertCommand, StandardInputAsTheSource)
{
    WriteBytes(dir_ / "010203s1.bmp", SnowyTexture());
    const std::string program = testing::BuildPath(testing::build::kHoarvaleCli).string();
    const auto piped = testing::RunProcess(
        "/bin/sh", {"-c", "cat \"$1\" | \"$0\" convert fall 12 - \"$2\"", program, At("010203s1.bmp"), At("out.bmp")});
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    const auto named = Run({"convert", "fall", "12", At("010203s1.bmp"), At("expected.bmp")});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(ReadBytes(dir_ / "out.bmp"), ReadBytes(dir_ / "expected.bmp"));

    const auto unnamed =
        testing::RunProcess("/bin/sh", {"-c", "\"$0\" convert fall 12 - < \"$1\"", program, At("010203s1.bmp")});
    EXPECT_EQ(unnamed.exitCode, 1);
    EXPECT_EQ(unnamed.err, "hoarvale: standard input has no name to take a season name from; name a TARGET file\n");

    // A stream that cannot take the result is no file left as it was.
    const auto full = testing::RunProcess(program, {"convert", "fall", "12", At("010203s1.bmp"), "-"}, "/dev/full");
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "hoarvale: cannot write to standard output: No space left on device\n");
}
#endif

TEST_F(ConvertCommand, HelpAndVersion)
{
    const auto help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("convert [--force] winter|fall N SOURCE... [TARGET|DIR]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("[--list FILE|-]"), std::string::npos) << help.out;

    const auto commandHelp = Run({"convert", "--help"});
    EXPECT_EQ(commandHelp.exitCode, 0);
    EXPECT_NE(commandHelp.out.find("Usage: hoarvale convert"), std::string::npos) << commandHelp.out;
    EXPECT_NE(commandHelp.out.find("convert keeps no backups"), std::string::npos)
        << "it says that it keeps nothing: " << commandHelp.out;

    const auto version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("hoarvale ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("\nLicense GPLv3+"), std::string::npos) << version.out;
}

}  // namespace
}  // namespace hoarvale
