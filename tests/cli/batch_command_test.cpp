#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "batch/backup_store.h"
#include "cli/cli_test_support.h"
#include "platform/base/sysutils.h"
#include "platform/files/file_masks.h"
#include "platform/files/replacement_file.h"
#include "season/texture_layout.h"
#include "season/texture_rewrite.h"
#include "settings/stored_settings.h"
#include "support/bitmap_parts.h"
#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/expected_texts.h"
#include "support/hive_test_files.h"
#include "support/isolated_user_folders.h"
#include "support/loop_device.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::InFolder;
using testing::LinesOf;
using testing::PrintTo;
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
        bitmap.palette[i] =
            season::PaletteEntry{static_cast<std::uint8_t>(v / 2), v, static_cast<std::uint8_t>(255 - v / 3), 0};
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

// What the first conversion of a process makes of a texture, before any other has drawn on the snow sequence. How
// later conversions follow on is the window's to show: its tests compare its runs with this program's byte for byte.
Bytes FirstConversion(const fs::path &texture, season::Season season, std::int32_t number)
{
    Bytes result = ReadBytes(texture);
    season::SnowGenerator snow;
    season::RewriteTextureBytes(result, season, number, snow);
    return result;
}

// Whether a result is the texture with nothing but its colour table changed.
bool ComesFrom(const Bytes &result, const fs::path &texture)
{
    const Bytes source = ReadBytes(texture);
    const auto table = static_cast<std::ptrdiff_t>(season::kHeaderBytes);
    const auto pixels = static_cast<std::ptrdiff_t>(season::kPixelOffset);
    return result.size() == source.size() && std::equal(source.begin(), source.begin() + table, result.begin()) &&
           std::equal(source.begin() + pixels, source.end(), result.begin() + pixels) &&
           !std::equal(source.begin() + table, source.begin() + pixels, result.begin() + table);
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
        std::vector<std::string> words{
            "batch", std::string(season::SeasonName(season)), "--out", out().string(), "--list", list().string()};
        words.insert(words.end(), more.begin(), more.end());
        return RunInProcess(words);
    }

    testing::IsolatedUserFolders folders_;
    TempDir dir_;
};

struct SeasonRow {
    const char *name;
    season::Season season;
};

class BatchCommandSeason : public BatchCommand, public ::testing::WithParamInterface<SeasonRow> {};

TEST_P(BatchCommandSeason, WritesEachListedTextureUnderItsSeasonName)
{
    const season::Season season = GetParam().season;
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(90));
    WriteBytes(textures() / "010205s2.bmp", Texture(200));
    fs::create_directories(textures() / "010209s1.bmp");  // A folder is no texture: its name counts as not found.
    const std::vector<std::string> names{"010203s1.bmp", "010203s1.bmp", "010204s1.bmp",
                                         "010209s1.bmp", "010205s2.bmp", "010203s1.bmp"};
    WriteText(list(), LinesOf(names));
    const auto result = Batch(season, {"--textures", textures().string(), "--winter", "110", "--fall", "-7"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Five results of three files: a file written again counts once.
    EXPECT_EQ(result.out, std::to_string(3) + " " + std::string(season::SeasonName(season)) + " textures written to " +
                              out().string() + "; 1 listed names not found\n");
    const auto outputs = FilesIn(out());
    const auto named = [season](const char *name) { return *season::SeasonTextureName(name, season); };
    ASSERT_EQ(outputs.size(), 3u);
    for (const char *name : {"010203s1.bmp", "010204s1.bmp", "010205s2.bmp"})
        EXPECT_TRUE(ComesFrom(outputs.at(named(name)), textures() / name)) << name;
    if (season == season::Season::Fall) {
        // Fall draws no snow, so every fall result is the texture's own, wherever it stands in the list.
        EXPECT_EQ(outputs.at(named("010203s1.bmp")), FirstConversion(textures() / "010203s1.bmp", season, -7));
        EXPECT_EQ(outputs.at(named("010205s2.bmp")), FirstConversion(textures() / "010205s2.bmp", season, -7));
    } else {
        EXPECT_NE(outputs.at(named("010203s1.bmp")), FirstConversion(textures() / "010203s1.bmp", season, 110))
            << "its last selection came after others had drawn on the snow";
    }
}

INSTANTIATE_TEST_SUITE_P(Seasons, BatchCommandSeason,
                         ::testing::Values(SeasonRow{"Winter", season::Season::Winter},
                                           SeasonRow{"Fall", season::Season::Fall}),
                         testing::RowName());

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
    testing::WriteHive(testing::UserHivePath(folders_), std::string(testing::kSectionLine) + "\"Texture\"=\"" +
                                                            textures().string() +
                                                            "\"\n\"Winter\"=\"95\"\n\"Fall\"=\"30\"\n");
    // Names of the list that is built beside the executables.
    WriteBytes(textures() / "010101s1.bmp", Texture(1));
    WriteBytes(textures() / "060707s1.bmp", Texture(2));
    const auto before = testing::FolderSnapshot(folders_.root());

    const auto result = RunInProcess({"batch", "winter", "--out", out().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "2 winter textures written to " + out().string() + "; 292 listed names not found\n");
    const auto outputs = FilesIn(out());
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs.at("010101w1.bmp"), FirstConversion(textures() / "010101s1.bmp", season::Season::Winter, 95));
    EXPECT_TRUE(ComesFrom(outputs.at("060707w1.bmp"), textures() / "060707s1.bmp"));
    // Nothing but the backup store, which holds the lock the run took on its folder and no run, since it replaced
    // nothing.
    auto after = testing::FolderSnapshot(folders_.root());
    const fs::path store = fs::relative(folders_.BackupStore(), folders_.root());
    std::erase_if(after, [&](const auto &entry) {
        const fs::path path(entry.first);
        const bool onTheWay =
            entry.second == "(folder)" && !before.contains(entry.first) && store.string().starts_with(path.string());
        const bool lock = path.parent_path() == store && path.filename().string().starts_with("destination-");
        return onTheWay || (lock && entry.second.empty());
    });
    EXPECT_EQ(after, before);
    EXPECT_TRUE(batch::ListBackupRuns(folders_.BackupStore()).empty());
}

// Without --out the results go where the window's destination starts: the stored folder, or once that is gone the
// program's folder (here the test's, which files can be made in). `settings` names the same folder.
TEST_F(BatchCommand, TakesTheStoredDestinationWhileItIsThere)
{
    const std::string stored = std::string(testing::kSectionLine) + "\"Texture\"=\"" + textures().string() +
                               "\"\n\"Destination\"=\"" + out().string() + "\"\n";
    testing::WriteHive(testing::UserHivePath(folders_), stored);
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");

    const auto result = RunInProcess({"batch", "fall", "--list", list().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1 fall textures written to " + out().string() + "; 0 listed names not found\n");
    EXPECT_EQ(FilesIn(out()),
              (std::map<std::string, Bytes>{
                  {"010203f1.bmp", FirstConversion(textures() / "010203s1.bmp", season::Season::Fall, 12)}}));
    EXPECT_NE(RunInProcess({"settings"}).out.find("\ndestination=" + out().string() + "\n"), std::string::npos);

    fs::remove_all(out());
    const std::string programFolder = testing::BuildPath(testing::build::kTestProgramFolder).string();
    EXPECT_NE(RunInProcess({"settings"}).out.find("\ndestination=" + programFolder + "\n"), std::string::npos);
    const auto gone = RunInProcess({"batch", "fall", "--list", list().string(), "--dry-run"});
    EXPECT_NE(gone.out.find("\ndry run: 1 fall textures would be written to " + programFolder + ","), std::string::npos)
        << gone.out;
}

// With no texture folder stored, the simulator's is taken; a number given on the command line wins over the stored.
TEST_F(BatchCommand, TakesTheSimulatorsTextureFolderWhenNoneIsStored)
{
    testing::WriteHive(testing::MachineHivePath(folders_),
                       std::string(testing::kHostKeyLine) + "\"path\"=\"" + dir_.path().string() + "\"\n");
    testing::WriteHive(testing::UserHivePath(folders_), std::string(testing::kSectionLine) + "\"Winter\"=\"95\"\n");
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");

    const auto result = Batch(season::Season::Winter, {"--winter", "120"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FilesIn(out()),
              (std::map<std::string, Bytes>{
                  {"010203w1.bmp", FirstConversion(textures() / "010203s1.bmp", season::Season::Winter, 120)}}));
}

// A texture whose information header is of a size no bitmap has.
Bytes UnknownInformationHeader()
{
    Bytes texture = Texture(5);
    texture[14] = 124;
    return texture;
}

// A file in the middle of the list, and what the run says as it ends there; "@" stands for the file's path.
struct Stop {
    const char *name;
    Bytes bytes;
    std::string message;
};

class BatchCommandStops : public BatchCommand, public ::testing::WithParamInterface<Stop> {};

TEST_P(BatchCommandStops, AtATextureTheWindowCannotLoadKeepingEarlierOutputs)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", GetParam().bytes);
    WriteBytes(textures() / "010205s1.bmp", Texture(20));
    WriteText(list(), "010203s1.bmp\n010204s1.bmp\n010205s1.bmp\n");
    const auto result = Batch(season::Season::Fall, {"--textures", textures().string()});
    EXPECT_EQ(result.exitCode, 1);
    std::string message = GetParam().message;
    message.replace(message.find('@'), 1, (textures() / "010204s1.bmp").string());
    EXPECT_EQ(result.err, "hoarvale: " + message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(FilesIn(out()), (std::map<std::string, Bytes>{
                                  {"010203f1.bmp", FirstConversion(textures() / "010203s1.bmp", season::Season::Fall,
                                                                   season::DefaultNumber(season::Season::Fall))}}));
}

INSTANTIATE_TEST_SUITE_P(
    Bad, BatchCommandStops,
    ::testing::Values(
        Stop{"TextFile", Bytes(2000, 'x'), "@: " + std::string(testing::kNotAValidBitmap)},
        Stop{"EndsInsideTheFileHeader", Bytes{'B', 'M', 0, 0, 0}, "@: " + std::string(testing::kStreamReadError)},
        Stop{"UnknownInformationHeader", UnknownInformationHeader(), "@: " + std::string(testing::kNotAValidBitmap)},
        // These load as pictures; only their results do not. Winter is converted first, as in the
        // window, whatever the run's season.
        Stop{"EmptyFile", Bytes{}, "the winter result of @: " + std::string(testing::kNotAValidBitmap)},
        Stop{"SixteenBitsWithBitMasks", testing::BitMaskedTexture(),
             "the winter result of @: " + std::string(testing::kNotAValidBitmap)}),
    testing::RowName());

// A folder in the way of a result is refused and named, and the run goes on.
TEST_F(BatchCommand, AFolderInTheWayIsNamedAndTheRunGoesOn)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(20));
    WriteText(list(), "010203s1.bmp\n010204s1.bmp\n");
    fs::create_directories(out() / "010203w1.bmp");

    const auto result = Batch(season::Season::Winter, {"--textures", textures().string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "hoarvale: warning: '" + (out() / "010203w1.bmp").string() +
                              "' is not replaced: " + testing::kOnlyAFileIsReplaced + "\n");
    EXPECT_EQ(result.out,
              "1 winter textures written to " + out().string() + "; 0 listed names not found; 1 names refused\n");
    EXPECT_TRUE(ComesFrom(ReadBytes(out() / "010204w1.bmp"), textures() / "010204s1.bmp"));
    EXPECT_TRUE(fs::is_directory(out() / "010203w1.bmp"));
}

// A backup store that cannot be used stops the run before the first texture, real or dry, with the store named.
TEST_F(BatchCommand, AStoreThatCannotBeUsedStopsTheRunFirst)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");
    WriteText(out() / "010203w1.bmp", "the user's own");
    WriteText(folders_.BackupStore().parent_path(), "a file where the store's folder would be");
    for (const bool dryRun : {false, true}) {
        SCOPED_TRACE(dryRun ? "dry run" : "real run");
        std::vector<std::string> words{"--textures", textures().string()};
        if (dryRun)
            words.push_back("--dry-run");
        const auto result = Batch(season::Season::Winter, words);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "hoarvale: cannot open the backup store '" + folders_.BackupStore().string() +
                                  "': Not a directory\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(testing::ReadText(out() / "010203w1.bmp"), "the user's own");
    }
}

TEST_F(BatchCommand, ReplacesAnExistingOutputAndLeavesNoTemporaryFiles)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");
    WriteText(out() / "010203f1.bmp", "an older result");
    const auto result = Batch(season::Season::Fall, {"--textures", textures().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FilesIn(out()),
              (std::map<std::string, Bytes>{
                  {"010203f1.bmp", FirstConversion(textures() / "010203s1.bmp", season::Season::Fall, 12)}}));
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
    EXPECT_EQ(result.out,
              "1 winter textures written to " + textures().string() + "; 0 listed names not found; 3 names refused\n");
    EXPECT_EQ(ReadBytes(textures() / "010204w1.bmp"), wintry);
    const Bytes written = ReadBytes(textures() / "010203w1.bmp");
    EXPECT_TRUE(ComesFrom(written, textures() / "010203s1.bmp"));
    EXPECT_NE(written, FirstConversion(textures() / "010203s1.bmp", season::Season::Winter, 70))
        << "the texture whose result was not written was still converted, with its snow";
    EXPECT_EQ(FilesIn(dir_.path()).count("010205w1.bmp"), 0u);
}

// Words after the program's name that cannot run, with the exit code and part of the message. "@" stands for the
// test's folder: textures in @/Texture, results to @/out, the list in @/list.txt, @/dangling a link that leads
// nowhere, @/file-link a link to the list and @/locked a folder nobody may write in.
struct RefusedRun {
    const char *name;
    std::vector<std::string> words;
    int exitCode;
    std::string message;
    // Root passes every permission check, and Windows keeps nobody from making a folder in a read-only one.
    bool needsAUsersRights = false;
};

class BatchCommandRefuses : public BatchCommand, public ::testing::WithParamInterface<RefusedRun> {};

// A dry run fails as the real run does, with its message and exit status, and neither writes anything.
TEST_P(BatchCommandRefuses, WhatItCannotRunAndADryRunSaysSo)
{
    const RefusedRun &row = GetParam();
#ifndef _WIN32
    if (row.needsAUsersRights && geteuid() == 0)
        GTEST_SKIP() << "root passes the permission checks; HoarvaleProcessLimits runs this as a user";
#else
    if (row.needsAUsersRights)
        GTEST_SKIP() << "a read-only folder keeps nobody from making one in it here";
#endif
    WriteText(list(), "010203s1.bmp\n");
    std::error_code linked;
    fs::create_symlink(dir_ / "nowhere", dir_ / "dangling", linked);
    if (!linked)
        fs::create_symlink(list(), dir_ / "file-link", linked);
    const bool usesLinks = std::ranges::any_of(row.words, [](const std::string &word) {
        return word.starts_with("@/dangling") || word.starts_with("@/file-link");
    });
    if (linked && usesLinks)
        GTEST_SKIP() << "this system makes no symbolic links here: " << linked.message();
    fs::create_directories(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::vector<std::string> words = InFolder(dir_.path(), row.words);
    std::vector<std::string> dryWords = words;
    // Right after the command, so that it is never taken for an option's value.
    dryWords.insert(dryWords.begin() + 1, "--dry-run");
    const auto before = testing::FolderSnapshot(dir_.path());
    const auto dry = RunInProcess(dryWords);
    EXPECT_EQ(testing::FolderSnapshot(dir_.path()), before) << "the dry run wrote nothing";
    const auto result = RunInProcess(words);
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
    EXPECT_EQ(result.exitCode, row.exitCode);
    // "@/" in the message stands for the folder too.
    std::string message = row.message;
    for (std::size_t at; (at = message.find("@/")) != std::string::npos;)
        message.replace(at, 2, (dir_ / "").string());
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(FilesIn(out()).empty());
    EXPECT_EQ(dry.exitCode, result.exitCode) << dry.out;
    EXPECT_EQ(dry.err, result.err);
    EXPECT_EQ(dry.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BatchCommandRefuses,
    ::testing::Values(
        RefusedRun{"NoSeason", {"batch", "--out", "@/out", "--textures", "@/Texture"}, 2, "batch needs a season"},
        RefusedRun{"TwoSeasons", {"batch", "winter", "fall", "--out", "@/out"}, 2, "one season"},
        RefusedRun{"UnknownSeason", {"batch", "spring", "--out", "@/out"}, 2, "'winter' or 'fall'"},
        RefusedRun{"OptionWithoutValue", {"batch", "winter", "--out"}, 2, "--out needs a value"},
        RefusedRun{"NumberNotWhole", {"batch", "winter", "--out", "@/out", "--winter", "7.5"}, 2, "whole number"},
        RefusedRun{"UnknownOption", {"batch", "winter", "--out", "@/out", "--season", "x"}, 2, "unknown option"},
        RefusedRun{"DestinationAFile",
                   {"batch", "winter", "--out", "@/list.txt", "--textures", "@/Texture", "--list", "@/list.txt"},
                   1,
                   "'@/list.txt' is not a folder\n"},
        RefusedRun{"DestinationCannotBeMade",
                   {"batch", "winter", "--out", "@/list.txt/out", "--textures", "@/Texture", "--list", "@/list.txt"},
                   1,
                   "cannot create the folder '@/list.txt/out': Not a directory\n"},
        RefusedRun{.name = "DestinationUnderALinkToAFile",
                   .words = {"batch", "winter", "--out", "@/file-link/new/out", "--textures", "@/Texture", "--list",
                             "@/list.txt"},
                   .exitCode = 1,
                   .message = "cannot create the folder '@/file-link/new/out': Not a directory\n"},
        RefusedRun{
            .name = "DestinationUnderALinkLeadingNowhere",
            .words = {"batch", "winter", "--out", "@/dangling/out", "--textures", "@/Texture", "--list", "@/list.txt"},
            .exitCode = 1,
            .message = "cannot create the folder '@/dangling/out': '@/dangling' is a link that leads nowhere\n"},
        RefusedRun{
            .name = "DestinationALinkLeadingNowhere",
            .words = {"batch", "winter", "--out", "@/dangling/", "--textures", "@/Texture", "--list", "@/list.txt"},
            .exitCode = 1,
            .message = "cannot create the folder '@/dangling/': '@/dangling' is a link that leads nowhere\n"},
        RefusedRun{.name = "DestinationUnderAReadOnlyFolder",
                   .words = {"batch", "winter", "--out", "@/locked/new/out", "--textures", "@/Texture", "--list",
                             "@/list.txt"},
                   .exitCode = 1,
                   .message = "cannot create the folder '@/locked/new/out': Permission denied\n",
                   .needsAUsersRights = true},
        RefusedRun{
            .name = "ListMissingBeforeADestinationThatCannotBeMade",
            .words = {"batch", "winter", "--out", "@/list.txt/out", "--textures", "@/Texture", "--list", "@/no.txt"},
            .exitCode = 1,
            .message = "cannot read the texture list '@/no.txt': "},
        RefusedRun{"ListMissing",
                   {"batch", "winter", "--out", "@/out", "--textures", "@/Texture", "--list", "@/no.txt"},
                   1,
                   "cannot read the texture list"},
        RefusedRun{"ListAFolder",
                   {"batch", "winter", "--out", "@/out", "--textures", "@/Texture", "--list", "@/Texture"},
                   1,
                   "': " + std::string(testing::kNotAFileOrPipe) + "\n"},
        RefusedRun{"TextureFolderMissing",
                   {"batch", "winter", "--out", "@/out", "--textures", "@/none", "--list", "@/list.txt"},
                   1,
                   "' is not a folder\n"},
        RefusedRun{"TextureFolderAFile",
                   {"batch", "winter", "--out", "@/out", "--textures", "@/list.txt", "--list", "@/list.txt"},
                   1,
                   "' is not a folder\n"},
        RefusedRun{"NoTextureFolderKnown",
                   {"batch", "winter", "--out", "@/out", "--list", "@/list.txt"},
                   1,
                   "--textures DIR"}),
    testing::RowName());

TEST_F(BatchCommand, MakesAMissingDestinationWithItsParents)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");
    const fs::path destination = dir_ / "new" / "deeper";
    const auto result = RunInProcess(
        {"batch", "fall", "--out", destination.string(), "--textures", textures().string(), "--list", list().string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1 fall textures written to " + destination.string() + "; 0 listed names not found\n");
    EXPECT_EQ(FilesIn(destination),
              (std::map<std::string, Bytes>{
                  {"010203f1.bmp", FirstConversion(textures() / "010203s1.bmp", season::Season::Fall, 12)}}));
}

// A dry run says what the run would write, replace, not find and refuse, and writes nothing: no result, no folder,
// and the temporary files of killed runs stay.
TEST_F(BatchCommand, ADryRunSaysWhatWouldBeDoneAndWritesNothing)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(20));
    WriteBytes(textures() / "010205f1.bmp", Texture(30));
    WriteBytes(textures() / "010206s1.bmp", Texture(40));
    WriteText(list(), "010203s1.bmp\n010204s1.bmp\n010203s1.bmp\n090909s9.bmp\n..\n0102\n010205f1.bmp\n010206s1.bmp\n");
    WriteText(out() / "010204f1.bmp", "an older result");
    // A file its owner protected is refused as the real run refuses it.
    WriteText(out() / "010206f1.bmp", "protected");
    fs::permissions(out() / "010206f1.bmp", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteText(out() / ".010203f1.bmp.tmp-a1B2c3", "left by a killed run");
    // Its result would be the texture itself, through the link.
    std::error_code linked;
    fs::create_symlink(textures() / "010205f1.bmp", out() / "010205f1.bmp", linked);
    if (linked)
        GTEST_SKIP() << "this system makes no symbolic links here: " << linked.message();
    const fs::path fresh = dir_ / "new" / "deeper";
    const std::string skipped = "not found 090909s9.bmp\n"
                                "refused ..\\n: it reaches outside its folder\n"
                                "not found 0102\\n\n";
    const struct {
        const char *title;
        fs::path destination;
        std::string out;
    } cases[] = {
        {"into a folder with results", out(),
         "write " + (out() / "010203f1.bmp").string() + "\nreplace " + (out() / "010204f1.bmp").string() + "\n" +
             skipped + "refused 010205f1.bmp: its result would be the texture itself\n" + "refused " +
             (out() / "010206f1.bmp").string() + ": " + platform::ReadOnlyError().message() + "\n" +
             "dry run: 2 fall textures would be written to " + out().string() +
             ", 1 of them replacing a file; 2 listed names not found; 3 names refused\n"},
        {"into a folder not made yet", fresh,
         "write " + (fresh / "010203f1.bmp").string() + "\nwrite " + (fresh / "010204f1.bmp").string() + "\n" +
             skipped + "write " + (fresh / "010205f1.bmp").string() + "\nwrite " + (fresh / "010206f1.bmp").string() +
             "\n" + "dry run: 4 fall textures would be written to " + fresh.string() +
             ", 0 of them replacing a file; 2 listed names not found; 1 names refused\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const auto before = testing::FolderSnapshot(dir_.path());
        const auto result = RunInProcess({"batch", "fall", "--dry-run", "--out", c.destination.string(), "--textures",
                                          textures().string(), "--list", list().string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(testing::FolderSnapshot(dir_.path()), before);
        EXPECT_FALSE(fs::exists(dir_ / "new"));
    }
}

#ifndef _WIN32

// The read end of a pipe that holds the text and has no writer left, as a finished process substitution leaves it.
int PipeHolding(const std::string &text)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const bool written = write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(ends[1]);
    if (!written) {
        close(ends[0]);
        return -1;
    }
    return ends[0];
}

// Gives this process's standard input the open file while the object lives.
class StandardInputFrom {
public:
    explicit StandardInputFrom(int file) : saved_(dup(STDIN_FILENO))
    {
        dup2(file, STDIN_FILENO);
        close(file);
    }
    ~StandardInputFrom()
    {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    StandardInputFrom(const StandardInputFrom &) = delete;
    StandardInputFrom &operator=(const StandardInputFrom &) = delete;

private:
    int saved_;
};

// Where a list comes from when it is no regular file named on the command line.
enum class ListFrom { ProcessSubstitution, FifoWithAWriter, StandardInputPipe, StandardInputFile };

struct PipedList {
    const char *name;
    ListFrom from;
};

class BatchCommandPipedList : public BatchCommand, public ::testing::WithParamInterface<PipedList> {};

TEST_P(BatchCommandPipedList, IsReadToItsEnd)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(20));
    const std::string text = "010203s1.bmp\n090909s9.bmp\n010204s1.bmp\n";
    std::vector<std::string> words{"batch", "winter", "--out", out().string(), "--textures", textures().string(),
                                   "--list"};
    testing::ProcessResult result;
    switch (GetParam().from) {
    case ListFrom::ProcessSubstitution: {
        const int pipe = PipeHolding(text);
        ASSERT_GE(pipe, 0);
        words.push_back("/dev/fd/" + std::to_string(pipe));
        result = RunInProcess(words);
        close(pipe);
        break;
    }
    case ListFrom::FifoWithAWriter: {
        const fs::path fifo = dir_ / "fifo";
        if (!testing::MakeFifo(fifo))
            GTEST_SKIP() << "no named pipe can be made in a folder here";
        // A writer that is there before the run opens the list, and goes once the run has read all it wrote.
        const int writer = open(fifo.c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // A run that never reads does not hang the test: the writer goes after a while all the same.
        std::thread closer([writer] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            int pending = 1;
            while (ioctl(writer, FIONREAD, &pending) == 0 && pending > 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            close(writer);
        });
        words.push_back(fifo.string());
        result = RunInProcess(words);
        closer.join();
        break;
    }
    case ListFrom::StandardInputPipe:
    case ListFrom::StandardInputFile: {
        int input = -1;
        if (GetParam().from == ListFrom::StandardInputPipe) {
            input = PipeHolding(text);
        } else {
            WriteText(list(), text);
            input = open(list().c_str(), O_RDONLY);
        }
        ASSERT_GE(input, 0);
        const StandardInputFrom redirected(input);
        words.push_back("-");
        result = RunInProcess(words);
        break;
    }
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "2 winter textures written to " + out().string() + "; 1 listed names not found\n");
    EXPECT_EQ(FilesIn(out()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Lists, BatchCommandPipedList,
                         ::testing::Values(PipedList{"ProcessSubstitution", ListFrom::ProcessSubstitution},
                                           PipedList{"FifoWithAWriter", ListFrom::FifoWithAWriter},
                                           PipedList{"StandardInputPipe", ListFrom::StandardInputPipe},
                                           PipedList{"StandardInputFile", ListFrom::StandardInputFile}),
                         testing::RowName());

// A FIFO that nobody writes into is not waited for: it is an empty list, and the run says so.
TEST_F(BatchCommand, AFifoWithoutAWriterIsAnEmptyList)
{
    if (!testing::MakeFifo(dir_ / "fifo"))
        GTEST_SKIP() << "no named pipe can be made in a folder here";
    const auto result = RunInProcess({"batch", "winter", "--out", out().string(), "--textures", textures().string(),
                                      "--list", (dir_ / "fifo").string()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "hoarvale: warning: the texture list '" + (dir_ / "fifo").string() + "' is empty\n");
    EXPECT_EQ(result.out, "0 winter textures written to " + out().string() + "; 0 listed names not found\n");
}

// A writer that never stops is read for the pieces a run takes, and no further.
TEST_F(BatchCommand, AnEndlessPipeIsReadForThePiecesARunTakes)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The writer learns that nobody reads any more from a failed write, not from a signal.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    std::thread writer([write = ends[1]] {
        const std::string line = "010203s1.bmp\n";
        while (::write(write, line.data(), line.size()) > 0) {
        }
        close(write);
    });
    const auto result = RunInProcess({"batch", "winter", "--out", out().string(), "--textures", textures().string(),
                                      "--list", "/dev/fd/" + std::to_string(ends[0])});
    close(ends[0]);
    writer.join();
    signal(SIGPIPE, previous);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1 winter textures written to " + out().string() + "; 0 listed names not found\n");
}

// Each line of a piped list is taken as soon as it comes: the first result is written while the writer still holds
// back the rest of the list, as a script that lists textures one by one would.
TEST_F(BatchCommand, APipedListIsTakenALineAtATime)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteBytes(textures() / "010204s1.bmp", Texture(20));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    bool firstBeforeTheRest = false;
    std::thread writer([&, write = ends[1]] {
        const std::string first = "010203s1.bmp\n", rest = "010204s1.bmp\n";
        bool written = ::write(write, first.data(), first.size()) == static_cast<ssize_t>(first.size());
        // A run that waits for more does not hang the test: the rest comes after a while all the same.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (written && !fs::exists(out() / "010203w1.bmp") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        firstBeforeTheRest = fs::exists(out() / "010203w1.bmp");
        written = written && ::write(write, rest.data(), rest.size()) == static_cast<ssize_t>(rest.size());
        close(write);
    });
    const auto result = RunInProcess({"batch", "winter", "--out", out().string(), "--textures", textures().string(),
                                      "--list", "/dev/fd/" + std::to_string(ends[0])});
    close(ends[0]);
    writer.join();
    EXPECT_TRUE(firstBeforeTheRest) << "the first line waited for the rest of the list";
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "2 winter textures written to " + out().string() + "; 0 listed names not found\n");
}

TEST_F(BatchCommand, StandardInputThatIsADeviceIsRefused)
{
    const int device = open("/dev/null", O_RDONLY);
    ASSERT_GE(device, 0);
    const StandardInputFrom redirected(device);
    const auto result =
        RunInProcess({"batch", "winter", "--out", out().string(), "--textures", textures().string(), "--list", "-"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "hoarvale: cannot read the texture list '-': " + std::string(testing::kNotAFileOrPipe) + "\n");
}

#endif

#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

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
        // Windows forbids these names, or opens a device, a stream or another name by them; elsewhere they are
        // names like any other, of files that are not there.
        {"names Windows forbids",
         "0102?3s1.bmp\n0102*3s1.bmp\n01<203s1.bmp\n01|203s1.bmp\n0102\"3s1.bmp\n0102:3s1.bmp\nCON.01s1.bmp\n"
         "LPT1.1s1.bmp\nnul.0203.bmp\n010204s1.bm.\n010204s1.bm \n010203s1.bmp\n",
         1, kWindowsNames ? 0 : 11, kWindowsNames ? 11 : 0},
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
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "hoarvale: warning: '" + (out() / "010203w1.bmp").string() +
                              "' is not replaced: " + testing::kOnlyAFileIsReplaced + "\n");
    EXPECT_EQ(result.out,
              "1 winter textures written to " + out().string() + "; 0 listed names not found; 1 names refused\n");
    EXPECT_EQ(ReadBytes(device.path()), disk);
    EXPECT_TRUE(fs::is_symlink(out() / "010203w1.bmp"));
    EXPECT_TRUE(fs::is_regular_file(out() / "010204w1.bmp"));
}

// A run removes the temporary files that killed runs left for the results it writes in the destination folder, and
// never one that a running writer holds or anything else.
TEST_F(BatchCommand, RemovesTheTemporaryFilesOfKilledRunsOnly)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");
    const std::vector<std::string> stale{".010203w1.bmp.tmp-a1B2c3", ".010203w1.bmp.tmp-zzzzzz"};
    const std::vector<std::string> others{".notes",
                                          ".090909w9.bmp.tmp-zzzzzz",
                                          "010203w1.bmp.tmp-a1B2c3",
                                          ".010203f1.bmp.tmp-a1B2c3",
                                          ".010203w1.bmp.tmp-a1B2c",
                                          ".010203w1.bmp.tmp-a1B2c3.bak",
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

#ifndef _WIN32
// A name holding a line break would come out as two lines of the list, each naming another texture: it is left out,
// and said so.
TEST(ListCommand, LeavesOutANameWithALineBreak)
{
    TempDir dir;
    for (const char *name : {"010203s1.bmp", "0\n0203s1.bmp", "0\r0203s1.bmp"})
        WriteText(dir / name, "");
    const auto result = RunInProcess({"list", dir.path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "010203s1.bmp\n");
    EXPECT_EQ(result.err, "hoarvale: warning: left out '0\\n0203s1.bmp', whose name holds a line break\n"
                          "hoarvale: warning: left out '0\\r0203s1.bmp', whose name holds a line break\n");
}
#endif

// Paths of 260 characters and more were the limit of the old Windows calls; the listing takes any length.
TEST(ListCommand, ListsAFolderWhosePathHasThreeHundredCharacters)
{
    TempDir dir;
    fs::path folder = dir.path();
    while (folder.string().size() < 300)
        folder /= std::string(60, 'a');
    fs::create_directories(folder);
    WriteText(folder / "010203s1.bmp", "");

    const auto result = RunInProcess({"list", folder.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "010203s1.bmp\n");
}

// A folder whose name ends in a dot or a space is refused at once where the system drops those characters, before
// anything is read or written; elsewhere it is a folder like any other.
TEST_F(BatchCommand, AFolderNameEndingInADotOrASpaceIsRefusedWhereTheSystemDropsThem)
{
    WriteBytes(textures() / "010203s1.bmp", Texture(10));
    WriteText(list(), "010203s1.bmp\n");
    for (const std::string ending : {".", "..", " "}) {
        SCOPED_TRACE("'" + ending + "'");
        const std::string folder = out().string() + ending;
        const auto result = RunInProcess(
            {"batch", "winter", "--out", folder, "--textures", textures().string(), "--list", list().string()});
        const auto listed = RunInProcess({"list", textures().string() + ending});
        if (kWindowsNames) {
            const std::string message =
                "' ends in a dot or a space, which Windows drops from a folder's name; name the folder without it\n";
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, "hoarvale: '" + folder + message);
            EXPECT_EQ(listed.exitCode, 1);
            EXPECT_EQ(listed.err, "hoarvale: '" + textures().string() + ending + message);
        } else {
            // Here the dot or space is part of the name: that folder is made, as any missing one.
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_TRUE(fs::exists(fs::path(folder) / "010203w1.bmp"));
        }
        EXPECT_TRUE(FilesIn(out()).empty());
    }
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
    const auto outputs = FilesIn(dir / "out");
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs.at("010101w2.BMP"), FirstConversion(dir / "010101S2.BMP", season::Season::Winter, 70));
    EXPECT_TRUE(ComesFrom(outputs.at("010203w1.bmp"), dir / "010203s1.bmp"));
}

// Words after the program's name, with the exit code and what is printed. "@" stands for the test's folder, which
// holds one texture.
struct ListRun {
    const char *name;
    std::vector<std::string> words;
    int exitCode;
    std::string out;
};

class ListCommandFolders : public ::testing::TestWithParam<ListRun> {};

TEST_P(ListCommandFolders, TakesOneFolderAfterAnyEndOfOptions)
{
    TempDir dir;
    WriteText(dir / "010203s1.bmp", "");
    const auto result = RunInProcess(InFolder(dir.path(), GetParam().words));
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ListCommandFolders,
    ::testing::Values(ListRun{"FolderAfterTheEndOfOptions", {"list", "--", "@"}, 0, "010203s1.bmp\n"},
                      ListRun{"NoSuchFolder", {"list", "@/none"}, 1, ""},
                      ListRun{"AFileNotAFolder", {"list", "@/010203s1.bmp"}, 1, ""},
                      ListRun{"NoFolder", {"list"}, 2, ""}, ListRun{"TwoFolders", {"list", "@", "@"}, 2, ""},
                      ListRun{"AnOption", {"list", "--all", "@"}, 2, ""}),
    testing::RowName());

}  // namespace
}  // namespace hoarvale
