/*
 * Runs the batch, backups and restore commands in process and checks their exit codes, their exact
 * words and the files they leave. A test of a replaced file puts its own text where a winter
 * result will go, runs the batch so that the text is kept in the backup store, and then restores
 * it. The order matters: only a file that stands there before the batch is kept, and each command
 * sees the store as the one before left it.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "platform/base/native_path.h"
#include "support/expected_texts.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::RunInProcess;
using testing::WriteBytes;
using testing::WriteText;

class BackupsCommand : public ::testing::Test {
protected:
    // Makes the output folder at once, so that a test can put a file in it before the batch runs.
    // Two textures are listed so that one result can meet an existing file while the other is new.
    BackupsCommand()
    {
        fs::create_directories(out());
        WriteBytes(dir_ / "010203s1.bmp", testing::SnowyTexture());
        WriteBytes(dir_ / "010204s1.bmp", testing::SnowyTexture());
        WriteText(dir_ / "list.txt", "010203s1.bmp\n010204s1.bmp\n");
    }

    fs::path out() const { return dir_ / "out"; }

    // Converts both listed textures: 010203s1.bmp becomes 010203w1.bmp in the output folder, which
    // is the name the tests occupy beforehand.
    testing::ProcessResult Batch()
    {
        return RunInProcess({"batch", "winter", "--out", out().string(), "--textures", dir_.path().string(), "--list",
                             (dir_ / "list.txt").string()});
    }

    // Gives each test its own backup store. Without it, the checks for an empty store and for the
    // run name 000002-restore would depend on what ran earlier.
    testing::IsolatedUserFolders folders_;
    testing::TempDir dir_;
};

// A batch that replaces a file keeps it; "backups" lists the run, "restore" puts the file back and says so.
TEST_F(BackupsCommand, ARunIsListedAndRestored)
{
    const auto none = RunInProcess({"backups"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "no backups are kept in " + folders_.BackupStore().string() + "\n");

    // These 14 bytes are the size the listing must show. The other result replaces nothing, so the
    // run counts 1 file although it writes two.
    WriteText(out() / "010203w1.bmp", "the user's own");
    const auto batch = Batch();
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.err, "");

    const auto listed = RunInProcess({"backups"});
    EXPECT_EQ(listed.exitCode, 0);
    ASSERT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 1) << listed.out;
    // A line of the listing begins with the run's name, which ends at the first space.
    const std::string run = listed.out.substr(0, listed.out.find(' '));
    EXPECT_TRUE(run.ends_with("-winter")) << run;
    EXPECT_TRUE(listed.out.ends_with(" UTC  1 file, 14 bytes  " + fs::absolute(out()).string() + "\n")) << listed.out;

    // Read before the restore displaces it, to be compared once that restore is undone.
    const std::string result = ReadText(out() / "010203w1.bmp");
    const auto restored = RunInProcess({"restore"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(restored.out, "1 file of " + run + " put back in " + fs::absolute(out()).string() +
                                "; what stood in their places is kept in 000002-restore ('hoarvale restore "
                                "000002-restore' undoes this)\n");
    EXPECT_EQ(ReadText(out() / "010203w1.bmp"), "the user's own");
    EXPECT_TRUE(fs::is_regular_file(out() / "010204w1.bmp")) << "a new result is not undone";
    const auto afterRestore = RunInProcess({"backups"});
    // The winter run has left the list now that its file is back; the one line remaining is the
    // run that holds the displaced result.
    EXPECT_TRUE(afterRestore.out.starts_with("000002-restore  ")) << afterRestore.out;
    EXPECT_EQ(std::count(afterRestore.out.begin(), afterRestore.out.end(), '\n'), 1) << afterRestore.out;

    const auto undone = RunInProcess({"restore", "000002-restore"});
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    EXPECT_EQ(ReadText(out() / "010203w1.bmp"), result) << "the restore itself is undone";
}

TEST_F(BackupsCommand, RestoreRefusesAChangedFileUnlessForced)
{
    WriteText(out() / "010203w1.bmp", "the user's own");
    ASSERT_EQ(Batch().exitCode, 0);
    // The edit comes after the batch, so the file no longer is what the run wrote, and putting the
    // kept file back would lose it.
    WriteText(out() / "010203w1.bmp", "edited since the run");

    const auto refused = RunInProcess({"restore"});
    EXPECT_EQ(refused.exitCode, 1);
    // The file is named on stderr, while the summary on stdout still counts it: 0 files put back
    // and 1 left.
    EXPECT_EQ(refused.err, "hoarvale: '" + (fs::absolute(out()) / "010203w1.bmp").string() +
                               "' changed since the run; left as it is (--force puts the kept file back)\n");
    EXPECT_NE(refused.out.find("0 files of "), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("; 1 changed since the run, left as they are\n"), std::string::npos) << refused.out;
    EXPECT_EQ(ReadText(out() / "010203w1.bmp"), "edited since the run");

    // This also shows that the refused restore left the kept file in the store, since it can still
    // be put back.
    const auto forced = RunInProcess({"restore", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(ReadText(out() / "010203w1.bmp"), "the user's own");
}

// A read-only result is never replaced: it is named on stderr and counted as refused.
TEST_F(BackupsCommand, ARunLeavesAReadOnlyFileAndNamesIt)
{
    WriteText(out() / "010203w1.bmp", "protected");
    // Takes away just the three write permissions; the file stays readable for the check of its
    // text below.
    fs::permissions(out() / "010203w1.bmp", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto batch = Batch();
    // A refused name is a warning and no failure: the other texture is still converted, which
    // gives 1 written and 1 refused with exit code 0.
    EXPECT_EQ(batch.exitCode, 0);
    EXPECT_EQ(batch.err, "hoarvale: warning: '" + (out() / "010203w1.bmp").string() +
                             "' is not replaced: " + testing::kReadOnlyIsKept + "\n");
    EXPECT_EQ(batch.out,
              "1 winter textures written to " + out().string() + "; 0 listed names not found; 1 names refused\n");
    EXPECT_EQ(ReadText(out() / "010203w1.bmp"), "protected");
    // The text must stand at the very start, position 0. Nothing was replaced, so no run was kept.
    EXPECT_EQ(RunInProcess({"backups"}).out.rfind("no backups", 0), 0u);
}

// A destination folder and file names outside every ANSI code page are kept, listed and put back as they are named.
TEST_F(BackupsCommand, KeepsListsAndRestoresNamesOutsideTheCodePage)
{
    // One character as three bytes of UTF-8. It goes into the folder's name, the texture's name
    // and the list's text, so each of these ways into the program has to carry it.
    const std::string han = "\xe6\xbc\xa2";
    const fs::path folder = dir_.path() / platform::PathOf(han + " out");
    const fs::path result = folder / platform::PathOf("01" + han + "1w1.bmp");
    WriteBytes(dir_.path() / platform::PathOf("01" + han + "1s1.bmp"), testing::SnowyTexture());
    WriteText(dir_ / "han.txt", "01" + han + "1s1.bmp\n");
    fs::create_directories(folder);
    WriteText(result, "the user's own");
    const std::string shown = platform::TextOf(fs::absolute(folder));

    // Batch() is not used here because the output folder and the list differ; the paths are passed
    // as TextOf gives them.
    const auto batch = RunInProcess({"batch", "winter", "--out", platform::TextOf(folder), "--textures",
                                     platform::TextOf(dir_.path()), "--list", platform::TextOf(dir_ / "han.txt")});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.err, "");
    EXPECT_EQ(testing::ReadBytes(result).size(), testing::SnowyTexture().size()) << "the result took its place";
    const auto listed = RunInProcess({"backups"});
    EXPECT_TRUE(listed.out.ends_with(" UTC  1 file, 14 bytes  " + shown + "\n")) << listed.out;

    const auto restored = RunInProcess({"restore"});
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_TRUE(restored.out.starts_with("1 file of ")) << restored.out;
    EXPECT_NE(restored.out.find(" put back in " + shown + "; "), std::string::npos) << restored.out;
    EXPECT_EQ(ReadText(result), "the user's own");
    // The restore may keep a run of its own, so the check is for the winter run's ending and not
    // for an empty list.
    EXPECT_EQ(RunInProcess({"backups"}).out.find("-winter"), std::string::npos);
}

// Words for the command line that must be refused, with a part of the message that must appear
// somewhere on stderr.
struct UsageRow {
    const char *name;
    std::vector<std::string> words;
    const char *message;
};

class BackupsUsage : public ::testing::TestWithParam<UsageRow> {};

TEST_P(BackupsUsage, IsAUsageError)
{
    testing::IsolatedUserFolders folders;
    const auto result = RunInProcess(GetParam().words);
    // Wrong words end with 2, which tells them from a restore that was understood but failed,
    // where the code is 1.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// One word too many for each command, as backups takes none and restore at most one, and an option
// that restore does not have.
INSTANTIATE_TEST_SUITE_P(Words, BackupsUsage,
                         ::testing::Values(UsageRow{"BackupsWithAWord", {"backups", "x"}, "takes no arguments"},
                                           UsageRow{"RestoreTwoRuns", {"restore", "a", "b"}, "at most one run"},
                                           UsageRow{"RestoreUnknownOption", {"restore", "--all"}, "unknown option"}),
                         testing::RowName());

// The words are well formed, so this is a failure with code 1 and no usage error. The store is
// empty here, and the message names that rather than the run.
TEST(RestoreCommand, AnUnknownRunFailsAndSaysWhereToLook)
{
    testing::IsolatedUserFolders folders;
    const auto result = RunInProcess({"restore", "20260101-000000-000-winter"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no backups are kept in"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace hoarvale
