/*
 * Checks behaviour that spans commands: one snow generator carrying on across conversions, the
 * exit code and message when an exception gets out of a command, and help asked for in two ways.
 * Most tests pass words to RunInProcess and judge the exit code and the captured text.
 * RunWithLastResort is called directly instead, with bodies that throw on purpose.
 */
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "support/bytes.h"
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
    season::SnowGenerator snow;
    // The model starts in the same fresh state as the generator under test and is drawn from by
    // hand below.
    season::SnowGenerator expected;
    for (int conversion = 0; conversion < 2; ++conversion) {
        const auto result = testing::RunInProcess(
            {"convert", "winter", "105", (dir / "in.bmp").string(), (dir / "out.bmp").string()}, snow);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bytes out = testing::ReadBytes(dir / "out.bmp");
        for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
            // Entry 1 stays as it is and uses up no draw; drawing for it here would shift the
            // greys expected after it.
            if (i != 1) {
                // The first draw leaves a remainder of 6, for example, so entry 0 becomes 255 - 6
                // = 249.
                ASSERT_EQ(out[season::kHeaderBytes + i * 4], 255 - expected.Draw() % 20) << "conversion " << conversion;
            }
        }
    }
    // Equal states show that the conversions made no draws beyond those matched above.
    EXPECT_EQ(snow.State(), expected.State());
}

TEST(CommandLine, LastResortKeepsTheFailureExitCode)
{
    struct Case {
        const char *name;
        std::function<int()> body;
        std::string err;
    };
    // An int carries no message of its own, so the last row expects a fixed wording.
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
        // Searching backwards from position 0 can match only there, so this tests how the text
        // starts.
        EXPECT_EQ(asked.out.rfind("Usage: hoarvale " + std::string(command), 0), 0u) << asked.out;
        EXPECT_EQ(asked.out.find("Commands:"), std::string::npos) << "only the one command: " << asked.out;
        EXPECT_EQ(option.exitCode, 0) << command;
        EXPECT_EQ(option.out, asked.out) << command;
    }

    const auto plain = testing::RunInProcess({"help"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, testing::RunInProcess({"--help"}).out);
    EXPECT_NE(plain.out.find("hoarvale help [COMMAND]"), std::string::npos) << plain.out;

    // The first row names an unknown command, the second one command too many.
    for (const std::vector<std::string> &words :
         {std::vector<std::string>{"help", "paint"}, {"help", "convert", "batch"}}) {
        const auto wrong = testing::RunInProcess(words);
        EXPECT_EQ(wrong.exitCode, 2) << words.back();
        EXPECT_EQ(wrong.out, "");
        EXPECT_NE(wrong.err.find("Usage: hoarvale help [COMMAND]"), std::string::npos) << wrong.err;
    }
}

}  // namespace
}  // namespace hoarvale
