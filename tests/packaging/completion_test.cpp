/*
 * Checks what the bash completion script offers for a given command line, by running it in a real
 * bash and not by reading its text. Each case in the table gives the words typed and the exact set
 * of words expected back. The fixture first fills a folder with names that are hard to quote, then
 * bash changes into it, sources the script, calls its function and prints the offers for the test
 * to compare. Offers that are file names therefore depend on what the fixture's constructor made,
 * so the table and that folder must change together.
 */
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/build_paths.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

using testing::RunProcess;

struct CompletionCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char *name;
    // An empty last word stands for a cursor after a space: "list" followed by "" completes the
    // folder, where "list" alone would complete the command.
    std::vector<std::string> words;  // The command line, the last word being the one completed.
    // Names as they are on disk, without quotes or escapes; an empty set means that nothing may be
    // offered.
    std::set<std::string> offered;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct.
void PrintTo(const CompletionCase &completion, std::ostream *out)
{
    *out << completion.name;
}

// Sources the script into a plain bash, without the bash-completion package's helpers, sets the words as bash
// would and prints what the function offers, each ended by a NUL, from a folder with two folders and three files
// (one with a line break in its name).
class Completion : public ::testing::TestWithParam<CompletionCase> {
protected:
    Completion()
    {
        std::filesystem::create_directories(folder_ / "my textures");
        std::filesystem::create_directories(folder_ / "out");
        testing::WriteText(folder_ / "Kestrune.txt", "010101s1.bmp\n");
        testing::WriteText(folder_ / "summer 1.bmp", "x");
        testing::WriteText(folder_ / "two\nlines.bmp", "x");
    }

    // Returns a set, so neither the order of the offers nor a repeated one makes a difference to a
    // case.
    std::set<std::string> Offered(const std::vector<std::string> &words) const
    {
        // After the -c text, "bash" fills $0, the folder $1 and the script $2; "shift 2" then
        // leaves just the words. For hoarvale, batch, f that makes COMP_CWORD 2, the index of "f".
        // The && chain turns a failure of any step into a failing exit code, so the completion
        // function must return 0 even when it offers nothing.
        std::vector<std::string> arguments{
            "--norc",
            "--noprofile",
            "-c",
            "cd \"$1\" && source \"$2\" && shift 2 && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && _hoarvale "
            "&& printf '%s\\0' \"${COMPREPLY[@]}\"",
            "bash",
            folder_.path().string(),
            std::string(testing::build::kSourceFolder) + "/data/hoarvale.bash-completion"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const auto run = RunProcess(BASH_PROGRAM, arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::set<std::string> offered;
        std::istringstream words(run.out);
        for (std::string word; std::getline(words, word, '\0');) {
            // With no offers, printf still runs its format once and prints a lone NUL, which reads
            // back as one empty word.
            if (!word.empty())
                offered.insert(word);
        }
        return offered;
    }

    testing::TempDir folder_;
};

TEST_P(Completion, OffersWhatTheWordBeingCompletedCanBe)
{
    EXPECT_EQ(Offered(GetParam().words), GetParam().offered);
    // The command substitution in the last case would create this file if it were run; bash works
    // inside the folder, so the relative name would land here.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "ran"));
}

const std::set<std::string> kBatchOptions{"--out", "--textures", "--list", "--winter", "--fall", "--dry-run", "--help"};
// Must match the entries the fixture's constructor makes. Folders belong here too, where a file is
// wanted.
const std::set<std::string> kEverything{"my textures", "out", "Kestrune.txt", "summer 1.bmp", "two\nlines.bmp"};

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Completion,
    ::testing::Values(
        CompletionCase{"Commands",
                       {"hoarvale", ""},
                       {"convert", "batch", "list", "backups", "restore", "settings", "help", "--help", "--version"}},
        CompletionCase{"CommandByItsStart", {"hoarvale", "s"}, {"settings"}},
        CompletionCase{"ConvertSeason", {"hoarvale", "convert", ""}, {"winter", "fall", "--force", "--help"}},
        CompletionCase{"ConvertForce", {"hoarvale", "convert", "--f"}, {"--force"}},
        CompletionCase{"ConvertSourceAfterForce", {"hoarvale", "convert", "--force", "fall", "12", ""}, kEverything},
        CompletionCase{"ConvertNumberIsTyped", {"hoarvale", "convert", "winter", ""}, {}},
        CompletionCase{"ConvertSourceIsAFile", {"hoarvale", "convert", "winter", "70", ""}, kEverything},
        CompletionCase{
            "ConvertTargetByItsStart", {"hoarvale", "convert", "fall", "-5", "summer 1.bmp", "su"}, {"summer 1.bmp"}},
        CompletionCase{"BatchSeason", {"hoarvale", "batch", "f"}, {"fall"}},
        CompletionCase{"BatchOptionsAfterTheSeason", {"hoarvale", "batch", "winter", ""}, kBatchOptions},
        CompletionCase{"BatchOptionsBeforeTheSeason", {"hoarvale", "batch", "--t"}, {"--textures"}},
        CompletionCase{"BatchOutIsAFolder", {"hoarvale", "batch", "winter", "--out", ""}, {"my textures", "out"}},
        CompletionCase{"BatchTexturesIsAFolder", {"hoarvale", "batch", "--textures", "m"}, {"my textures"}},
        CompletionCase{"BatchListIsAFile", {"hoarvale", "batch", "fall", "--list", "K"}, {"Kestrune.txt"}},
        CompletionCase{"BatchListMayBeStandardInput", {"hoarvale", "batch", "fall", "--list", "-"}, {"-"}},
        CompletionCase{"BatchDryRun", {"hoarvale", "batch", "fall", "--d"}, {"--dry-run"}},
        CompletionCase{
            "ConvertTargetMayBeStandardOutput", {"hoarvale", "convert", "fall", "-5", "summer 1.bmp", "-"}, {"-"}},
        CompletionCase{"BatchNumberIsTyped", {"hoarvale", "batch", "fall", "--winter", ""}, {}},
        CompletionCase{"BatchSeasonAfterAnOptionsValue", {"hoarvale", "batch", "--out", "out", ""}, {"winter", "fall"}},
        CompletionCase{"ListFolder", {"hoarvale", "list", ""}, {"my textures", "out"}},
        CompletionCase{"ListTakesOneFolder", {"hoarvale", "list", "out", ""}, {}},
        CompletionCase{"HelpCommand", {"hoarvale", "help", "b"}, {"batch", "backups"}},
        CompletionCase{"RestoreOptions", {"hoarvale", "restore", "-"}, {"--force", "--help"}},
        CompletionCase{"BackupsHelp", {"hoarvale", "backups", ""}, {"--help"}},
        CompletionCase{"HelpTakesOneCommand", {"hoarvale", "help", "batch", ""}, {}},
        CompletionCase{"SettingsHelp", {"hoarvale", "settings", ""}, {"--help"}},
        // The word as typed, quotes and escapes included, names a file by what it spells.
        CompletionCase{"AfterAnEscapedSpace", {"hoarvale", "convert", "fall", "1", "summer\\ "}, {"summer 1.bmp"}},
        CompletionCase{"AfterAnOpeningQuote", {"hoarvale", "convert", "fall", "1", "'summer"}, {"summer 1.bmp"}},
        CompletionCase{"AfterAnOpeningDoubleQuote", {"hoarvale", "batch", "--list", "\"two"}, {"two\nlines.bmp"}},
        CompletionCase{"ANameWithALineBreakStaysWhole", {"hoarvale", "batch", "--list", "t"}, {"two\nlines.bmp"}},
        CompletionCase{"GlobCharactersAreLiteral", {"hoarvale", "batch", "--list", "*"}, {}},
        // Nothing in the word is run: a command substitution is a name like any other.
        CompletionCase{"ACommandInTheWordIsNotRun", {"hoarvale", "batch", "--list", "$(touch ran)"}, {}}),
    [](const ::testing::TestParamInfo<CompletionCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hoarvale
