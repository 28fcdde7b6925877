#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "season/season.h"
#include "support/build_paths.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

// The batch reads a number for every season the program converts, each as "--SEASON N", so a season is never left
// to its default for want of an option the parser takes.
TEST(Vocabulary, TheBatchTakesANumberForEverySeason)
{
    const auto batch = std::ranges::find(cli::Commands(), std::string_view("batch"), &cli::Command::name);
    ASSERT_NE(batch, cli::Commands().end());
    for (const season::Season season : season::kSeasons) {
        const std::string name = "--" + std::string(season::SeasonName(season));
        const auto option = std::ranges::find(batch->options, name, &cli::Option::name);
        ASSERT_NE(option, batch->options.end()) << name;
        EXPECT_TRUE(option->TakesValue()) << name;
    }
}

#ifndef _WIN32
// The command line's words are the command table's: the completion offers every command, option and season the
// parser takes, and the manual's synopsis names them all.
TEST(Vocabulary, TheCompletionAndTheManualHoldTheCommandTablesWords)
{
    const std::string folder = std::string(testing::build::kSourceFolder) + "/data/";
    const std::string completion = testing::ReadText(folder + "hoarvale.bash-completion");
    const std::string manual = testing::ReadText(folder + "hoarvale.1.in");
    const std::string synopsis = manual.substr(0, manual.find(".SH DESCRIPTION"));
    std::string commands;
    for (const cli::Command &command : cli::Commands())
        commands += (commands.empty() ? "" : " ") + std::string(command.name);
    EXPECT_NE(completion.find("commands=\"" + commands + "\""), std::string::npos) << commands;
    for (const season::Season season : season::kSeasons) {
        EXPECT_NE(completion.find(std::string(season::SeasonName(season))), std::string::npos);
        EXPECT_NE(synopsis.find(std::string(season::SeasonName(season))), std::string::npos);
    }
    for (const cli::Command &command : cli::Commands()) {
        EXPECT_NE(synopsis.find(".B hoarvale " + std::string(command.name)), std::string::npos) << command.name;
        for (const cli::Option &option : command.options) {
            EXPECT_NE(completion.find(std::string(option.name)), std::string::npos) << option.name;
            // The manual writes each dash of an option escaped.
            std::string escaped;
            for (const char c : option.name)
                escaped += c == '-' ? "\\-" : std::string(1, c);
            EXPECT_NE(synopsis.find(escaped), std::string::npos) << option.name;
        }
    }
}
#endif

}  // namespace
}  // namespace hoarvale
