// The program as scripts meet it: its exit codes, its messages on standard error, and one snow sequence per process.
// Everything else about the commands is tested in process.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "platform/base/sysutils.h"
#include "season/texture_rewrite.h"
#include "support/build_paths.h"
#include "support/bytes.h"
#include "support/environment_variables.h"
#include "support/hive_test_files.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/processes.h"
#include "support/resource_limits.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "texture_file/texture_file.h"

namespace hoarvale {
namespace {

using testing::Bytes;
using testing::PrintTo;

testing::ProcessResult RunProcess(const std::vector<std::string> &arguments)
{
    return testing::RunProcess(testing::BuildPath(testing::build::kHoarvaleCli), arguments);
}

struct ProcessCase {
    const char *name;
    std::vector<std::string> arguments;  // "@" stands for the test folder.
    int exitCode;
    std::string errStart;  // Standard error starts with this; empty: nothing is written there.
};

class HoarvaleProcess : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(HoarvaleProcess, ExitsWithTheDocumentedCodeAndMessage)
{
    testing::TempDir dir;
    const auto result = RunProcess(testing::InFolder(dir.path(), GetParam().arguments));
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    if (GetParam().errStart.empty()) {
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out, "");
    } else {
        EXPECT_EQ(result.err.rfind(GetParam().errStart, 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExitCodes, HoarvaleProcess,
    ::testing::Values(ProcessCase{"Version", {"--version"}, 0, ""}, ProcessCase{"Help", {"--help"}, 0, ""},
                      ProcessCase{"MissingSource",
                                  {"convert", "fall", "12", "@/missing.bmp", "@/out.bmp"},
                                  1,
                                  "hoarvale: cannot read '"},
                      ProcessCase{"BatchListMissing",
                                  {"batch", "fall", "--textures", "@", "--out", "@", "--list", "@/none.txt", "--winter",
                                   "70", "--fall", "12"},
                                  1,
                                  "hoarvale: cannot read the texture list '"},
                      ProcessCase{"ListNotAFolder", {"list", "@/none"}, 1, "hoarvale: '"},
                      ProcessCase{"NoCommand", {}, 2, "hoarvale: no command given\n"},
                      ProcessCase{"UnknownCommand", {"paint"}, 2, "hoarvale: unknown command 'paint'\n"}),
    testing::RowName());

TEST(HoarvaleProcessSnow, EveryRunStartsTheSequenceAfresh)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "in.bmp", testing::SnowyTexture());
    for (const char *target : {"first.bmp", "second.bmp"}) {
        const auto result =
            RunProcess({"convert", "winter", "105", (dir / "in.bmp").string(), (dir / target).string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bytes out = testing::ReadBytes(dir / target);
        const Bytes expected = testing::FreshWinterEntries();
        ASSERT_GE(out.size(), expected.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected) << target;
    }
}

// "-" is standard output, and a link that leads to it through the system's links to the program's open files (as
// /dev/stdout does) is written through it: with the output sent to a file, the file holds the result, the link
// stays and nothing is made beside it.
TEST(HoarvaleProcessConvert, WritesToStandardOutputThroughADashOrALinkToIt)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "010203s1.bmp", testing::SnowyTexture());
    Bytes expected = testing::SnowyTexture();
    season::SnowGenerator snow;
    season::RewriteTextureBytes(expected, season::Season::Fall, 12, snow);
    std::vector<std::string> targets{"-"};
    std::vector<std::string> files{"010203s1.bmp", "captured.bmp"};
#ifndef _WIN32
    std::filesystem::create_symlink("/proc/self/fd/1", dir / "stdout");
    targets.push_back((dir / "stdout").string());
    files.push_back("stdout");
#endif
    for (const std::string &target : targets) {
        SCOPED_TRACE(target);
        const auto result = testing::RunProcess(testing::BuildPath(testing::build::kHoarvaleCli),
                                                {"convert", "fall", "12", (dir / "010203s1.bmp").string(), target},
                                                dir / "captured.bmp");
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(testing::ReadBytes(dir / "captured.bmp"), expected);
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        EXPECT_EQ(names, files);
    }
#ifndef _WIN32
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "stdout"));
#endif
}

// Hidden files in the folder: a temporary file left behind would be one.
std::vector<std::string> HiddenFiles(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with('.'))
            names.push_back(entry.path().filename().string());
    return names;
}

// A file-size limit fails the write as a full disk does: the file is named, no temporary file stays, the earlier
// target is whole and the run goes on, with exit status 1, instead of the limit's signal ending the program.
TEST(HoarvaleProcessLimits, AFileSizeLimitFailsTheWriteWithoutEndingTheProgram)
{
    testing::TempDir dir;
    const std::filesystem::path textures = dir / "Texture", out = dir / "out";
    std::filesystem::create_directories(textures);
    std::filesystem::create_directories(out);
    tools::Bitmap8 large;
    large.width = large.height = 512;
    large.pixels.assign(512 * 512, 7);
    testing::WriteBytes(textures / "010203s1.bmp", tools::EncodeBitmap8(large));
    testing::WriteBytes(textures / "010204s1.bmp", testing::SnowyTexture());
    testing::WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n");
    const Bytes earlier = testing::SnowyTexture();
    testing::WriteBytes(out / "010203w1.bmp", earlier);
    testing::WriteBytes(out / "converted.bmp", earlier);

    const std::string largeTexture = (textures / "010203s1.bmp").string();
    const struct {
        const char *title;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    } cases[] = {
        {"convert",
         {"convert", "winter", "70", largeTexture, (out / "converted.bmp").string()},
         "",
         "hoarvale: writing '" + (out / "converted.bmp").string() + "' failed, it is as it was: File too large\n"},
        {"batch",
         {"batch", "winter", "--out", out.string(), "--textures", textures.string(), "--list",
          (dir / "list.txt").string(), "--winter", "70", "--fall", "12"},
         "1 winter textures written to " + out.string() + "; 0 listed names not found\n",
         "hoarvale: cannot write '" + (out / "010203w1.bmp").string() + "': File too large\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const auto result = testing::RunLimitedProcess(testing::BuildPath(testing::build::kHoarvaleCli), c.arguments,
                                                       {.maxFileBytes = 100 * 1024});
        if (!result)
            GTEST_SKIP() << "no file size limit can be set for a process here";
        EXPECT_EQ(result->exitCode, 1);
        EXPECT_EQ(result->out, c.out);
        EXPECT_EQ(result->err, c.err);
        EXPECT_EQ(HiddenFiles(out), std::vector<std::string>{});
        EXPECT_EQ(testing::ReadBytes(out / "010203w1.bmp"), earlier);
        EXPECT_EQ(testing::ReadBytes(out / "converted.bmp"), earlier);
    }
    EXPECT_TRUE(std::filesystem::exists(out / "010204w1.bmp")) << "the run went on";
}

// What cannot be read is said, and fails the run: a folder to list, which would otherwise give an empty list, and a
// listed texture, which is counted apart from the names not found. Root reads everything, so the program runs as an
// ordinary user.
TEST(HoarvaleProcessLimits, WhatCannotBeReadIsNamedAndFails)
{
    testing::IsolatedUserFolders folders;
    testing::TempDir dir;
    namespace fs = std::filesystem;
    // The ordinary user's data folder, where its backup store is made.
    fs::create_directories(dir / "data");
    fs::permissions(dir / "data", fs::perms::all);
    testing::SetVariable("XDG_DATA_HOME", (dir / "data").string());
    const fs::path textures = dir / "Texture", out = dir / "out", locked = dir / "locked";
    for (const fs::path &folder : {textures, out, locked})
        fs::create_directories(folder);
    testing::WriteBytes(textures / "010203s1.bmp", testing::SnowyTexture());
    testing::WriteBytes(textures / "010204s1.bmp", testing::SnowyTexture());
    testing::WriteText(dir / "list.txt", "010203s1.bmp\n010204s1.bmp\n090909s9.bmp\n");
    // Everything open to others but the locked folder and one texture.
    for (const fs::path &path : {dir.path(), textures})
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(out, fs::perms::all);
    for (const fs::path &file : {textures / "010203s1.bmp", dir / "list.txt"})
        fs::permissions(
            file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(textures / "010204s1.bmp", fs::perms::none);
    fs::permissions(locked, fs::perms::none);

    const auto list =
        testing::RunLimitedProcess(testing::BuildPath(testing::build::kHoarvaleCli), {"list", locked.string()},
                                   {.maxFileBytes = std::nullopt, .unprivileged = true});
    if (!list)
        GTEST_SKIP() << "no process can be run without rights here";
    EXPECT_EQ(list->exitCode, 1);
    EXPECT_EQ(list->out, "");
    EXPECT_EQ(list->err, "hoarvale: cannot read the folder '" + locked.string() + "': Permission denied\n");

    const auto batch =
        testing::RunLimitedProcess(testing::BuildPath(testing::build::kHoarvaleCli),
                                   {"batch", "winter", "--out", out.string(), "--textures", textures.string(), "--list",
                                    (dir / "list.txt").string(), "--winter", "70", "--fall", "12"},
                                   {.maxFileBytes = std::nullopt, .unprivileged = true});
    EXPECT_EQ(batch->exitCode, 1);
    EXPECT_EQ(batch->out, "1 winter textures written to " + out.string() +
                              "; 1 listed names not found; 1 listed textures unreadable\n");
    EXPECT_EQ(batch->err, "hoarvale: cannot read '" + (textures / "010204s1.bmp").string() + "': Permission denied\n");
    EXPECT_TRUE(fs::exists(out / "010203w1.bmp"));
}

// A DIR to be made in a folder the user may not write in fails at once, in a dry run as in the real run, with the
// same message and exit status. Root may write anywhere, so the program runs as an ordinary user.
TEST(HoarvaleProcessLimits, ADryRunFailsWhereTheRealRunCannotMakeItsFolder)
{
    testing::TempDir dir;
    namespace fs = std::filesystem;
    const fs::path textures = dir / "Texture", locked = dir / "locked", out = locked / "new" / "out";
    for (const fs::path &folder : {textures, locked})
        fs::create_directories(folder);
    testing::WriteBytes(textures / "010203s1.bmp", testing::SnowyTexture());
    testing::WriteText(dir / "list.txt", "010203s1.bmp\n");
    const fs::perms readAndSearch = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path &path : {dir.path(), textures})
        fs::permissions(path, readAndSearch | fs::perms::owner_write);
    for (const fs::path &file : {textures / "010203s1.bmp", dir / "list.txt"})
        fs::permissions(
            file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(locked, readAndSearch);
    const std::vector<std::string> words{"batch",      "winter",
                                         "--out",      out.string(),
                                         "--textures", textures.string(),
                                         "--list",     (dir / "list.txt").string(),
                                         "--winter",   "70",
                                         "--fall",     "12"};
    std::vector<std::string> dryWords = words;
    dryWords.push_back("--dry-run");
    const auto program = testing::BuildPath(testing::build::kHoarvaleCli);
    const auto dry =
        testing::RunLimitedProcess(program, dryWords, {.maxFileBytes = std::nullopt, .unprivileged = true});
    if (!dry)
        GTEST_SKIP() << "no process can be run without rights here";
    const auto real = testing::RunLimitedProcess(program, words, {.maxFileBytes = std::nullopt, .unprivileged = true});
    fs::permissions(locked, fs::perms::owner_all);
    const std::string message = "hoarvale: cannot create the folder '" + out.string() + "': Permission denied\n";
    EXPECT_EQ(real->exitCode, 1);
    EXPECT_EQ(real->err, message);
    EXPECT_EQ(dry->exitCode, 1);
    EXPECT_EQ(dry->err, message);
    EXPECT_EQ(dry->out, "");
    EXPECT_FALSE(fs::exists(locked / "new"));
}

TEST(HoarvaleProcessSettings, NameTheExecutablesFolder)
{
    testing::IsolatedUserFolders folders;
    const auto result = RunProcess({"settings"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::filesystem::path program = testing::BuildPath(testing::build::kHoarvaleCli);
    const std::string folder = (program.parent_path() / "").string();
    const std::string expected = "program=" + folder + "\nlist=" + folder + "Kestrune.txt\n";
#ifdef _WIN32
    // Windows keeps the letter case a file was asked for by, which may differ from the build's spelling.
    EXPECT_TRUE(platform::SameText(result.out.substr(0, expected.size()), expected)) << result.out;
#else
    EXPECT_EQ(result.out.rfind(expected, 0), 0u) << result.out;
#endif
}

// Every character of a path reaches the program, is used as it is and is printed as it is: a folder named in CJK
// characters and an accented letter, as a converted target, as the stored texture folder, and in a message.
TEST(HoarvaleProcessPaths, KeepEveryCharacter)
{
    namespace fs = std::filesystem;
    testing::IsolatedUserFolders folders;
    testing::TempDir dir;
    const fs::path textures = dir.path() / fs::path(u8"\u6f22\u5b57 \u00e9");
    fs::create_directories(textures / "out");
    testing::WriteBytes(textures / "010101s1.bmp", testing::SnowyTexture());

    const fs::path target = textures / "out" / "u.bmp";
    const auto converted =
        RunProcess({"convert", "winter", "105", (textures / "010101s1.bmp").string(), target.string()});
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_TRUE(fs::exists(target));

    const auto missing = RunProcess({"convert", "winter", "105", (textures / "none.bmp").string(), target.string()});
    EXPECT_EQ(missing.err,
              "hoarvale: cannot read '" + (textures / "none.bmp").string() + "': No such file or directory\n");

    const auto listed = RunProcess({"list", textures.string()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "010101s1.bmp\n");

    testing::WriteHive(testing::UserHivePath(folders),
                       std::string(testing::kSectionLine) + "\"Texture\"=\"" + textures.string() + "\"\n");
    const auto settings = RunProcess({"settings"});
    EXPECT_NE(settings.out.find("\ntexture=" + textures.string() + "\n"), std::string::npos) << settings.out;
    const auto batch = RunProcess({"batch", "winter", "--out", (textures / "out").string()});
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.out.rfind("1 winter textures written to " + (textures / "out").string() + ";", 0), 0u) << batch.out;
    EXPECT_TRUE(fs::exists(textures / "out" / "010101w1.bmp"));
}

}  // namespace
}  // namespace hoarvale
