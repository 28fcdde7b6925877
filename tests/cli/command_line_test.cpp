/*
 * Runs commands inside the test process and checks what a caller would see: the exit code,
 * standard output and standard error. Two tests reach past that, one comparing the state of a snow
 * generator that two conversions share, the other calling the handler that turns exceptions into
 * an exit code directly. The help and version tests compare texts with each other or look for
 * fixed pieces in them. The option tests come from a table whose rows either run an empty batch or
 * name the exact refusal expected.
 */
#include <algorithm>
#include <filesystem>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "support/bytes.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "texture_file/texture_file.h"

namespace hoarvale {
namespace {

using testing::Bytes;

// The program hands its one generator to every command it runs, so conversions continue one sequence.
TEST(CommandLine, ConversionsOfOneRunContinueOneSnowSequence)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "in.bmp", testing::SnowyTexture());
    // Both generators start in the same state. The commands draw from the first, which outlives
    // each run, while the test draws from the second by hand to predict the greys.
    season::SnowGenerator snow;
    season::SnowGenerator expected;
    for (int conversion = 0; conversion < 2; ++conversion) {
        const auto result = testing::RunInProcess(
            {"convert", "winter", "105", (dir / "in.bmp").string(), (dir / "out.bmp").string()}, snow);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Read inside the loop, since the second conversion writes to the same target. Both start
        // from the unchanged in.bmp, so only the snow differs between them.
        const Bytes out = testing::ReadBytes(dir / "out.bmp");
        for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
            // Entry 1 keeps its colour and draws nothing. Drawing for it here would put the
            // expected sequence one number ahead and fail each later entry.
            if (i != 1) {
                // An entry takes four bytes, and its first one is compared. The remainder darkens
                // white by 0 to 19: a remainder of 6 gives 249, the first grey in
                // FreshWinterEntries.
                ASSERT_EQ(out[season::kHeaderBytes + i * 4], 255 - expected.Draw() % 20) << "conversion " << conversion;
            }
        }
    }
    // The bytes alone would not show numbers drawn after the last snowy entry of the second
    // conversion; equal states do.
    EXPECT_EQ(snow.State(), expected.State());
}

// The exit code and message must come from the handler when the body throws, and from the body
// itself when it returns.
TEST(CommandLine, LastResortKeepsTheFailureExitCode)
{
    struct Case {
        const char *name;
        std::function<int()> body;
        std::string err;
    };
    // The lambdas need their written return type: a body that only throws would be deduced as
    // void, which does not fit a function returning int. The thrown 42 is no std::exception and so
    // has no what() to print, hence the fixed text.
    const Case cases[] = {
        {"StandardException", []() -> int { throw std::runtime_error("the disk is on fire"); },
         "hoarvale: the disk is on fire\n"},
        {"OutOfMemory", []() -> int { throw std::bad_alloc(); }, "hoarvale: std::bad_alloc\n"},
        {"AnythingElse", []() -> int { throw 42; }, "hoarvale: unexpected error\n"},
    };
    for (const Case &c : cases) {
        std::ostringstream err;
        EXPECT_EQ(cli::RunWithLastResort(c.body, err), cli::kExitFailed) << c.name;
        EXPECT_EQ(err.str(), c.err) << c.name;
    }

    std::ostringstream err;
    // A code other than success shows that the body's own result is passed through rather than
    // replaced.
    EXPECT_EQ(cli::RunWithLastResort([] { return cli::kExitUsage; }, err), cli::kExitUsage) << "no exception";
    EXPECT_EQ(err.str(), "");
}

// Each command's usage comes the same two ways; a wrong help request is a usage error that names the help command.
TEST(CommandLine, HelpForOneCommandPrintsThatCommandsUsage)
{
    for (const char *command : {"convert", "batch", "list", "backups", "restore", "settings", "help"}) {
        const auto asked = testing::RunInProcess({"help", command});
        const auto option = testing::RunInProcess({command, "--help"});
        EXPECT_EQ(asked.exitCode, 0) << command;
        EXPECT_EQ(asked.err, "") << command;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the usage line.
        EXPECT_EQ(asked.out.rfind("Usage: hoarvale " + std::string(command), 0), 0u) << asked.out;
        EXPECT_EQ(asked.out.find("Commands:"), std::string::npos) << "only the one command: " << asked.out;
        EXPECT_EQ(option.exitCode, 0) << command;
        EXPECT_EQ(option.out, asked.out) << command;
    }

    const auto plain = testing::RunInProcess({"help"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, testing::RunInProcess({"--help"}).out);
    EXPECT_NE(plain.out.find("hoarvale help [COMMAND]"), std::string::npos) << plain.out;

    // The first row spells out its type because a bare braced list has none to deduce; the second
    // row then takes the same type. The rows are an unknown command and one operand too many.
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"help", "paint"}, {"help", "convert", "batch"}}) {
        const auto wrong = testing::RunInProcess(words);
        EXPECT_EQ(wrong.exitCode, 2) << words.back();
        EXPECT_EQ(wrong.out, "");
        // The newline in front makes the hint a line of its own. With the count of two below,
        // exactly one line is left for the reason.
        EXPECT_TRUE(wrong.err.ends_with("\n" + testing::TryHelp("help"))) << wrong.err;
        EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 2) << "the reason and where to look, no more";
    }
}

#ifdef _WIN32
// Windows programs are asked for their help with "/?".
TEST(CommandLine, ASlashAndQuestionMarkAsksForHelpOnWindows)
{
    const auto asked = testing::RunInProcess({"/?"});
    EXPECT_EQ(asked.exitCode, 0);
    EXPECT_EQ(asked.out, testing::RunInProcess({"--help"}).out);
    EXPECT_EQ(testing::RunInProcess({"convert", "/?"}).out, testing::RunInProcess({"convert", "--help"}).out);
}
#endif

// Help fits a terminal of 80 columns, and the version says who holds the copyright and that there is no warranty,
// as GNU programs do.
TEST(CommandLine, HelpFitsEightyColumnsAndTheVersionHasItsNotices)
{
    std::vector<std::string> texts{testing::RunInProcess({"--help"}).out};
    // Walking the program's own table of commands checks a newly added one without a change here.
    for (const cli::Command &command : cli::Commands())
        texts.push_back(testing::RunInProcess({std::string(command.name), "--help"}).out);
    for (const std::string &text : texts) {
        std::istringstream lines(text);
        // getline drops the newline, so a line of exactly 80 passes. The size is in bytes, so a
        // character of several bytes counts for more than one column.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
    }
    const auto version = testing::RunInProcess({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("hoarvale ", 0), 0u) << version.out;
    for (const char *notice : {"\nCopyright (C) ", "\nLicense GPLv3+", "\nThere is NO WARRANTY"})
        EXPECT_NE(version.out.find(notice), std::string::npos) << version.out;
}

// Options are read as getopt_long reads them: "--name VALUE" and "--name=VALUE" alike, a flag never with a value,
// and no option with an empty one. A usage error gives its reason and where to read more.
struct OptionForm {
    const char *name;
    // The first word must be the command, since the expected hint is built from it.
    std::vector<std::string> words;
    // The message of a usage error; none for words that are taken.
    const char *refusal = nullptr;
};

class OptionForms : public ::testing::TestWithParam<OptionForm> {};

TEST_P(OptionForms, AreReadAsGetoptLongReadsThem)
{
    testing::IsolatedUserFolders folders;
    testing::TempDir dir;
    std::filesystem::create_directories(dir / "textures");
    // The empty list leaves the batch nothing to convert, so an accepted row ends with exit 0 and
    // a count of 0.
    testing::WriteText(dir / "list.txt", "");
    // "@/" stands for the folder after an option's "=" too.
    std::vector<std::string> words = GetParam().words;
    // InFolder replaces "@" only at the start of a word, which would miss "--out=@/out". Here only
    // the "@" is replaced and the slash stays, so with the folder /tmp/x that word becomes
    // "--out=/tmp/x/out".
    for (std::string &word : words)
        if (const std::size_t at = word.find("@/"); at != std::string::npos)
            word.replace(at, 1, dir.path().string());
    const auto result = testing::RunInProcess(words);
    if (GetParam().refusal == nullptr) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("0 winter textures"), std::string::npos) << result.out;
        return;
    }
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // The whole of standard error is compared, so a second complaint or a changed hint fails the
    // row.
    EXPECT_EQ(result.err,
              "hoarvale: " + std::string(GetParam().refusal) + "\n" + testing::TryHelp(GetParam().words[0]));
}

// Rows without a refusal must be accepted. "--fall=-3" shows that a value may start with a dash,
// and "7.5" must be refused as wrong usage, with exit 2, although no a.bmp was made.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionForms,
    ::testing::Values(
        OptionForm{.name = "ValuesAfterEquals",
                   .words = {"batch", "winter", "--out=@/out", "--textures=@/textures", "--list=@/list.txt",
                             "--winter=50", "--fall=-3"}},
        OptionForm{.name = "ValuesApart",
                   .words = {"batch", "--out", "@/out", "--textures", "@/textures", "--list", "@/list.txt", "winter"}},
        OptionForm{.name = "AFlagWithAValue",
                   .words = {"batch", "winter", "--out=@/out", "--dry-run=yes"},
                   .refusal = "option '--dry-run' takes no value"},
        OptionForm{
            .name = "EmptyOutAfterEquals", .words = {"batch", "winter", "--out="}, .refusal = "--out needs a value"},
        OptionForm{.name = "EmptyOut", .words = {"batch", "winter", "--out", ""}, .refusal = "--out needs a value"},
        OptionForm{.name = "EmptyTextures",
                   .words = {"batch", "winter", "--out", "@/out", "--textures", ""},
                   .refusal = "--textures needs a value"},
        OptionForm{.name = "EmptyList",
                   .words = {"batch", "winter", "--out", "@/out", "--list", ""},
                   .refusal = "--list needs a value"},
        OptionForm{.name = "EmptyWinter",
                   .words = {"batch", "winter", "--out", "@/out", "--winter="},
                   .refusal = "--winter needs a value"},
        OptionForm{.name = "EmptyFall",
                   .words = {"batch", "winter", "--out", "@/out", "--fall", ""},
                   .refusal = "--fall needs a value"},
        OptionForm{.name = "NumberOutOfRange",
                   .words = {"batch", "winter", "--out", "@/out", "--winter=99999999999"},
                   .refusal = "--winter is out of range: '99999999999' is not between -2147483648 and 2147483647"},
        OptionForm{.name = "NumberNotWhole",
                   .words = {"convert", "winter", "7.5", "a.bmp"},
                   .refusal = "N must be a whole number, not '7.5'"},
        OptionForm{
            .name = "UnknownOptionWithAValue", .words = {"restore", "--all=yes"}, .refusal = "unknown option '--all'"}),
    testing::RowName());

}  // namespace
}  // namespace hoarvale
