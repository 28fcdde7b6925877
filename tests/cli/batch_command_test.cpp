#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "settings/stored_settings.h"
#include "cli_test_support.h"
#include "hive_test_files.h"
#include "platform/core/sysutils.h"
#include "platform/core/file_masks.h"
#include "platform/core/replacement_file.h"
#include "texture_file/texture_file.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::LinesOf;
using testing::ReadBytes;
using testing::RunInProcess;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteText;

// A small texture whose light entries turn to snow, so every winter result shows where the snow sequence stood.
Bytes Texture(std::uint8_t shade)
{
    tools::Bitmap8 bitmap;
    bitmap.width = bitmap.height = 4;
    for (std::size_t i = 0; i < bitmap.palette.size(); ++i) {
        const auto v = static_cast<std::uint8_t>((i * 7 + shade) % 256);
        bitmap.palette[i] = season::PaletteEntry{static_cast<std::uint8_t>(v / 2), v, static_cast<std::uint8_t>(255 - v / 3), 0};
    }
    bitmap.pixels.assign(16, shade);
    return tools::EncodeBitmap8(bitmap);
}

std::map<std::string, Bytes> FilesIn(const fs::path &folder)
{
    std::map<std::string, Bytes> files;
    for (const auto &entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : Bytes{};
    return files;
}

// What the window's button writes when pressed right after start-up: each listed texture that exists is selected
// unless it is the selected one (same path, any case), which converts it to winter and then to fall into the work
// files; the season's work file is then copied under the name with the season letter.
std::map<std::string, Bytes> WindowRun(const fs::path &textures, const std::vector<std::string> &names, season::Season season,
                                       std::int32_t winter, std::int32_t fall, season::SnowGenerator &snow)
{
    TempDir work;
    std::string selected;
    std::map<std::string, Bytes> outputs;
    for (const std::string &name : names) {
        if (!fs::is_regular_file(textures / name))
            continue;
        if (!platform::SameText(name, selected)) {
            selected = name;
            EXPECT_TRUE(
                texture_file::RewriteTexture(textures / name, work / "tempw.bmp", season::Season::Winter, winter, snow)
                    .Ok());
            EXPECT_TRUE(
                texture_file::RewriteTexture(textures / name, work / "tempf.bmp", season::Season::Fall, fall, snow)
                    .Ok());
        }
        outputs[*season::SeasonTextureName(name, season)] =
            ReadBytes(work / (season == season::Season::Winter ? "tempw.bmp" : "tempf.bmp"));
    }
    return outputs;
}

// The same, started right after start-up with the snow sequence at its start.
std::map<std::string, Bytes> WindowRun(const fs::path &textures, const std::vector<std::string> &names, season::Season season,
                                       std::int32_t winter, std::int32_t fall)
{
    season::SnowGenerator snow;
    return WindowRun(textures, names, season, winter, fall, snow);
}

class BatchCommand : public ::testing::Test {
protected:
    BatchCommand()
    {
        fs::create_directories(textures());
        fs::create_directories(out());
    }

    fs::path textures() const { return dir_ / "Texture"; }
    fs::path out() const { return dir_ / "out"; }
    fs::path list() const { return dir_ / "list.txt"; }

    testing::ProcessResult Batch(season::Season season, std::vector<std::string> more = {})
    {
        std::vector<std::string> words{"batch", std::string(season::SeasonName(season)), "--out", out().string(),
                                       "--list", list().string()};
        words.insert(words.end(), more.begin(), more.end());
        return RunInProcess(words);
    }

    testing::IsolatedUserFolders folders_;
    TempDir dir_;
};

TEST_F(BatchCommand, WritesWhatTheWindowsRunWritesByteForByte)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(90));
    WriteBytes(textures() / "010205s2.bmp", Texture(200));
    fs::create_directories(textures() / "010209s1.bmp");  // A folder is no texture: its name counts as not found.
    // Next to itself the texture is the selected one and keeps its results; later it is converted again with the
    // snow sequence further on.
    const std::vector<std::string> names{"010203s1.bmp", "010203s1.bmp", "010204s1.bmp", "010209s1.bmp",
                                         "010205s2.bmp", "010203s1.bmp"};
    WriteText(list(), LinesOf(names));
    for (const season::Season season : {season::Season::Winter, season::Season::Fall}) {
        SCOPED_TRACE(season::SeasonName(season));
        fs::remove_all(out());
        fs::create_directories(out());
        const auto result = Batch(season, {"--textures", textures().string(), "--winter", "110", "--fall", "-7"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // Five results of three files: a file written again counts once.
        EXPECT_EQ(result.out, std::to_string(3) + " " + std::string(season::SeasonName(season)) + " textures written to " +
                                  out().string() + "; 1 listed names not found\n");
        EXPECT_EQ(FilesIn(out()), WindowRun(textures(), names, season, 110, -7));
    }
}

// A fall run copies no winter result, yet the window's selections convert to winter too: the snow sequence must be
// where the window leaves it for whatever runs next in the process.
TEST_F(BatchCommand, AFallRunDrawsTheSnowOfTheWindowsWinterConversions)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(90));
    const std::vector<std::string> names{"010203s1.bmp", "010204s1.bmp", "010204s1.bmp"};
    WriteText(list(), LinesOf(names));
    season::SnowGenerator commandLine;
    const auto result =
        RunInProcess({"batch", "fall", "--out", out().string(), "--list", list().string(), "--textures",
                      textures().string(), "--winter", "80", "--fall", "12"},
                     commandLine);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    season::SnowGenerator window;
    EXPECT_EQ(FilesIn(out()), WindowRun(textures(), names, season::Season::Fall, 80, 12, window));
    EXPECT_NE(window.State(), 1u) << "the fixture must turn entries to snow";
    EXPECT_EQ(commandLine.State(), window.State());
}

TEST_F(BatchCommand, TheSelectedTextureUnderAnotherCaseIsNotConvertedAgain)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010203s1.BMP", Texture(99));
    if (FilesIn(textures()).size() == 1)
        GTEST_SKIP() << "names that differ in letter case only are one file here, as on Windows";
    WriteText(list(), "010203s1.bmp\n010203s1.BMP\n");
    const auto result = Batch(season::Season::Winter, {"--textures", textures().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto outputs = FilesIn(out());
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs.at("010203w1.BMP"), outputs.at("010203w1.bmp"));
}

TEST_F(BatchCommand, TakesTheStoredFolderAndNumbersAndTheListBesideTheProgram)
{
    testing::WriteHive(testing::UserHivePath(folders_),
                       "[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n\"Texture\"=\"" + textures().string() +
                           "\"\n\"Winter\"=\"95\"\n\"Fall\"=\"30\"\n");
    // Names of the list that is built beside the executables.
    WriteBytes(textures() / "010101s1.bmp", Texture(1));
    WriteBytes(textures() / "060707s1.bmp", Texture(2));
    const auto before = testing::FolderSnapshot(folders_.root());

    const auto result = RunInProcess({"batch", "winter", "--out", out().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "2 winter textures written to " + out().string() + "; 292 listed names not found\n");
    EXPECT_EQ(FilesIn(out()), WindowRun(textures(), {"010101s1.bmp", "060707s1.bmp"}, season::Season::Winter, 95, 30));
    EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
}

// With no texture folder stored, the simulator's is taken; a number given on the command line wins over the stored.
TEST_F(BatchCommand, TakesTheSimulatorsTextureFolderWhenNoneIsStored)
{
    testing::WriteHive(testing::MachineHivePath(folders_),
                       "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Combat Flight Simulator\\1.00]\n"
                       "\"path\"=\"" + dir_.path().string() + "\"\n");
    testing::WriteHive(testing::UserHivePath(folders_),
                       "[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n\"Winter\"=\"95\"\n");
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");

    const auto result = Batch(season::Season::Winter, {"--winter", "120"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FilesIn(out()), WindowRun(textures(), {"010203s1.bmp"}, season::Season::Winter, 120, 12));
}

TEST_F(BatchCommand, ATextureTheWindowCannotLoadEndsTheRunKeepingEarlierOutputs)
{
    struct Case {
        const char *title;
        Bytes bad;
        std::string message;
    };
    Bytes wrongHeader = Texture(5);
    wrongHeader[14] = 124;
    const Case cases[] = {
        {"text file", Bytes(2000, 'x'), "Bitmap image is not valid"},
        {"empty file", Bytes{}, "Bitmap image is not valid"},
        {"ends inside the file header", Bytes{'B', 'M', 0, 0, 0}, "Stream read error"},
        {"unknown information header", wrongHeader, "Bitmap image is not valid"},
    };
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010205s1.bmp", Texture(20));
    WriteText(list(), "010203s1.bmp\n010204s1.bmp\n010205s1.bmp\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(out());
        fs::create_directories(out());
        WriteBytes(textures() / "010204s1.bmp", c.bad);
        const auto result = Batch(season::Season::Fall, {"--textures", textures().string()});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "hoarvale: " + (textures() / "010204s1.bmp").string() + ": " + c.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(FilesIn(out()),
                  WindowRun(textures(), {"010203s1.bmp"}, season::Season::Fall, settings::kDefaultWinter, settings::kDefaultFall));
    }
}

TEST_F(BatchCommand, AFailedCopyIsNamedAndTheRunGoesOn)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(20));
    WriteText(list(), "010203s1.bmp\n010204s1.bmp\n");
    fs::create_directories(out() / "010203w1.bmp");  // A folder in the way cannot be replaced by a texture.

    const auto result = Batch(season::Season::Winter, {"--textures", textures().string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("hoarvale: cannot write '" + (out() / "010203w1.bmp").string() + "'"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "1 winter textures written to " + out().string() + "; 0 listed names not found\n");
    const auto expected = WindowRun(textures(), {"010203s1.bmp", "010204s1.bmp"}, season::Season::Winter, 70, 12);
    EXPECT_EQ(ReadBytes(out() / "010204w1.bmp"), expected.at("010204w1.bmp"));
    EXPECT_TRUE(fs::is_directory(out() / "010203w1.bmp"));
}

TEST_F(BatchCommand, ReplacesAnExistingOutputAndLeavesNoTemporaryFiles)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");
    WriteText(out() / "010203f1.bmp", "an older result");
    const auto result = Batch(season::Season::Fall, {"--textures", textures().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FilesIn(out()), WindowRun(textures(), {"010203s1.bmp"}, season::Season::Fall, 70, 12));
}

// Names that would reach outside the folders, and a destination that is the texture being read, are left alone.
TEST_F(BatchCommand, NeverReachesOutsideTheFoldersOrWritesOverATexture)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    const Bytes wintry = Texture(30);
    WriteBytes(textures() / "010204w1.bmp", wintry);
    WriteBytes(dir_ / "010205s1.bmp", Texture(50));
    WriteText(list(), "../010205s1.bmp\n..\n010204w1.bmp\n010203s1.bmp\n");
    // The results go beside the textures, where 010204w1.bmp would be written over itself.
    const auto result = RunInProcess({"batch", "winter", "--list", list().string(), "--textures", textures().string(),
                                      "--out", textures().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1 winter textures written to " + textures().string() +
                              "; 0 listed names not found; 3 names refused\n");
    EXPECT_EQ(ReadBytes(textures() / "010204w1.bmp"), wintry);
    EXPECT_EQ(ReadBytes(textures() / "010203w1.bmp"),
              WindowRun(textures(), {"010204w1.bmp", "010203s1.bmp"}, season::Season::Winter, 70, 12).at("010203w1.bmp"))
        << "the texture whose result was not copied was still converted, with its snow";
    EXPECT_EQ(FilesIn(dir_.path()).count("010205w1.bmp"), 0u);
}

TEST_F(BatchCommand, RefusesWhatItCannotRun)
{
    struct Case {
        const char *title;
        std::vector<std::string> words;
        int exitCode;
        std::string message;
    };
    WriteText(list(), "010203s1.bmp\n");
    const std::string t = textures().string();
    const std::string o = out().string();
    const Case cases[] = {
        {"no season", {"batch", "--out", o, "--textures", t}, 2, "batch needs a season"},
        {"two seasons", {"batch", "winter", "fall", "--out", o}, 2, "one season"},
        {"unknown season", {"batch", "spring", "--out", o}, 2, "'winter' or 'fall'"},
        {"no destination", {"batch", "winter", "--textures", t}, 2, "--out DIR"},
        {"option without value", {"batch", "winter", "--out"}, 2, "--out needs a value"},
        {"number not whole", {"batch", "winter", "--out", o, "--winter", "7.5"}, 2, "whole number"},
        {"unknown option", {"batch", "winter", "--out", o, "--season", "x"}, 2, "unknown option"},
        {"destination not a folder", {"batch", "winter", "--out", (dir_ / "none").string(), "--textures", t,
                                      "--list", list().string()}, 1, "is not a folder"},
        {"list missing", {"batch", "winter", "--out", o, "--textures", t, "--list", (dir_ / "no.txt").string()},
         1, "hoarvale: cannot read the texture list '" + (dir_ / "no.txt").string() + "': No such file"},
        {"list a folder", {"batch", "winter", "--out", o, "--textures", t, "--list", t}, 1,
         "hoarvale: cannot read the texture list '" + t + "': not a regular file\n"},
        // Not waiting for a writer that never comes.
        {"list a pipe", {"batch", "winter", "--out", o, "--textures", t, "--list", (dir_ / "pipe").string()}, 1,
         "hoarvale: cannot read the texture list '" + (dir_ / "pipe").string() + "': not a regular file\n"},
        {"texture folder missing", {"batch", "winter", "--out", o, "--textures", (dir_ / "none").string(), "--list",
                                    list().string()}, 1, "hoarvale: '" + (dir_ / "none").string() + "' is not a folder\n"},
        {"texture folder a file", {"batch", "winter", "--out", o, "--textures", list().string(), "--list",
                                   list().string()}, 1, "hoarvale: '" + list().string() + "' is not a folder\n"},
        {"no texture folder known", {"batch", "winter", "--out", o, "--list", list().string()}, 1,
         "--textures DIR"},
    };
    const bool pipe = testing::MakeFifo(dir_ / "pipe");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        if (!pipe && std::string_view(c.title) == "list a pipe")
            continue;
        const auto result = RunInProcess(c.words);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(FilesIn(out()).empty());
    }
}

// Every line of the list is counted once, as written (files, however often listed), not found or refused; blank
// lines name nothing.
TEST_F(BatchCommand, CountsEveryListedLineOnce)
{
    struct Case {
        const char *title;
        std::string list;
        int written;
        int notFound;
        int refused;
    };
    std::string repeated;
    for (int i = 0; i < 294; ++i)
        repeated += "010203s1.bmp\n";
    const Case cases[] = {
        {"one line 294 times", repeated, 1, 0, 0},
        {"short lines that reach elsewhere", "..\n.\n/etc/passwd\n010203s1.bmp\n", 1, 0, 3},
        {"typos", "01020s1.bmp\n010203s1.bm\n0102003s1.bmp\n010204s1.bmp\n", 1, 3, 0},
        {"blank lines", "\n\r\n010203s1.bmp\n\n", 1, 0, 0},
        {"a mix", "010203s1.bmp\n010204s1.bmp\n010203s1.bmp\n..\n090909s9.bmp\n", 2, 1, 1},
    };
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(20));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(out());
        fs::create_directories(out());
        WriteText(list(), c.list);
        const auto result = Batch(season::Season::Winter, {"--textures", textures().string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, std::to_string(c.written) + " winter textures written to " + out().string() + "; " +
                                  std::to_string(c.notFound) + " listed names not found" +
                                  (c.refused > 0 ? "; " + std::to_string(c.refused) + " names refused" : "") + "\n");
        EXPECT_EQ(FilesIn(out()).size(), static_cast<std::size_t>(c.written));
    }
}

// A disk must never be written over as if it were a texture, not even through a link at an output's name.
TEST_F(BatchCommand, NeverWritesThroughALinkToABlockDevice)
{
    const Bytes disk(64 * 1024, 0x5A);
    WriteBytes(dir_ / "disk.img", disk);
    const testing::LoopDevice device(dir_ / "disk.img");
    if (device.path().empty())
        GTEST_SKIP() << device.reason();
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(20));
    WriteText(list(), "010203s1.bmp\n010204s1.bmp\n");
    fs::create_symlink(device.path(), out() / "010203w1.bmp");

    const auto result = Batch(season::Season::Winter, {"--textures", textures().string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "hoarvale: cannot write '" + (out() / "010203w1.bmp").string() +
                              "': a block device is never written\n");
    EXPECT_EQ(result.out, "1 winter textures written to " + out().string() + "; 0 listed names not found\n");
    EXPECT_EQ(ReadBytes(device.path()), disk);
    EXPECT_TRUE(fs::is_symlink(out() / "010203w1.bmp"));
    EXPECT_TRUE(fs::is_regular_file(out() / "010204w1.bmp"));
}

// A run removes the temporary files that killed runs of its season left in the destination folder, and never one
// that a running writer holds or anything else.
TEST_F(BatchCommand, RemovesTheTemporaryFilesOfKilledRunsOnly)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");
    const std::vector<std::string> stale{".010203w1.bmp.tmp-a1B2c3", ".090909w9.bmp.tmp-zzzzzz"};
    const std::vector<std::string> others{".notes", "010203w1.bmp.tmp-a1B2c3", ".010203f1.bmp.tmp-a1B2c3",
                                          ".010203w1.bmp.tmp-a1B2c", ".010203w1.bmp.tmp-a1B2c3.bak",
                                          ".texture-of-another-kind-w.bmp.tmp-a1B2c3"};
    for (const std::string &name : stale)
        WriteText(out() / name, "left by a killed run");
    for (const std::string &name : others)
        WriteText(out() / name, "not ours to remove");
    fs::create_directories(out() / ".010205w1.bmp.tmp-folder");
    platform::ReplacementFile running(out() / "010204w1.bmp");
    ASSERT_TRUE(running.Write(std::string_view("a running writer's")));
    const std::size_t before = FilesIn(out()).size();

    const auto result = Batch(season::Season::Winter, {"--textures", textures().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto after = FilesIn(out());
    EXPECT_EQ(after.size(), before - stale.size() + 1) << "the stale ones gone, the result added";
    for (const std::string &name : stale)
        EXPECT_EQ(after.count(name), 0u) << name;
    for (const std::string &name : others)
        EXPECT_EQ(after.count(name), 1u) << name;
    EXPECT_TRUE(running.Commit()) << running.Error().message();
    EXPECT_EQ(testing::ReadText(out() / "010204w1.bmp"), "a running writer's");
}

TEST(ListCommand, PrintsTheSummerTexturesAsTheSourceListShowsThem)
{
    TempDir dir;
    for (const char *name : {"010203s1.bmp", "010101S2.BMP", "060707s1.bmp", "010203w1.bmp", "readme.txt",
                             "010203s1.bmp.bak", "0a0b0cs1.bmp"})
        WriteText(dir / name, "");
    fs::create_directories(dir / "020202s2.bmp");  // A folder, not a texture.

    const auto result = RunInProcess({"list", dir.path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "010101S2.BMP\n010203s1.bmp\n060707s1.bmp\n0a0b0cs1.bmp\n");
}

TEST(ListCommand, ItsOutputServesAsTheBatchList)
{
    testing::IsolatedUserFolders folders;
    TempDir dir;
    fs::create_directories(dir / "out");
    WriteBytes(dir / "010203s1.bmp", Texture(3));
    WriteBytes(dir / "010101S2.BMP", Texture(4));
    const auto listed = RunInProcess({"list", dir.path().string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    WriteText(dir / "list.txt", listed.out);

    const auto result = RunInProcess({"batch", "winter", "--out", (dir / "out").string(), "--textures",
                                      dir.path().string(), "--list", (dir / "list.txt").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FilesIn(dir / "out"), WindowRun(dir.path(), {"010101S2.BMP", "010203s1.bmp"}, season::Season::Winter, 70, 12));
}

TEST(ListCommand, TakesOneFolderAfterAnyEndOfOptions)
{
    TempDir dir;
    WriteText(dir / "010203s1.bmp", "");
    const std::string folder = dir.path().string();
    const struct {
        const char *title;
        std::vector<std::string> words;
        int exitCode;
        std::string out;
    } cases[] = {
        {"folder after the end of options", {"list", "--", folder}, 0, "010203s1.bmp\n"},
        {"no such folder", {"list", (dir / "none").string()}, 1, ""},
        {"a file, not a folder", {"list", (dir / "010203s1.bmp").string()}, 1, ""},
        {"no folder", {"list"}, 2, ""},
        {"two folders", {"list", folder, folder}, 2, ""},
        {"an option", {"list", "--all", folder}, 2, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const auto result = RunInProcess(c.words);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

}  // namespace
}  // namespace hoarvale
