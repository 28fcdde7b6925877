#include "batch/backup_store.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "batch/backup_run.h"
#include "platform/files/replacement_file.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

class BackupStore : public ::testing::Test {
protected:
    BackupStore() { fs::create_directories(out()); }

    fs::path store() const { return dir_ / "store"; }
    fs::path out() const { return dir_ / "out"; }

    // One run that replaces the file `name` in the out folder, holding `before` (or what it holds when none), with
    // `after`.
    void ReplaceInARun(const std::string &name, const std::optional<std::string> &before, const std::string &after,
                       batch::BackupLimits limits = {})
    {
        // Run folders are named by the millisecond they begin in, which orders them.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (before)
            WriteText(out() / name, *before);
        batch::BackupRun run(store(), season::Season::Winter, limits);
        ASSERT_FALSE(run.Keep(out() / name));
        ASSERT_FALSE(
            platform::ReplaceFileContents(out() / name, after, platform::ReplacementFile::Durability::Buffered));
        run.Settle(out() / name, true);
    }

    std::vector<std::string> RunNames() const
    {
        std::vector<std::string> names;
        for (const batch::BackupRunRecord &run : batch::ListBackupRuns(store()))
            names.push_back(run.name);
        return names;
    }

    batch::RestoreReport Restore(bool force)
    {
        auto restored = batch::RestoreBackupRun(store(), std::nullopt, force);
        if (const auto *message = std::get_if<std::string>(&restored)) {
            ADD_FAILURE() << *message;
            return {};
        }
        return std::get<batch::RestoreReport>(restored);
    }

    TempDir dir_;
};

// A kept file is the very file that stood at the destination, moved into the store, never a copy; the result
// takes the place it left.
TEST_F(BackupStore, KeepsTheFileItselfAndTheResultTakesItsPlace)
{
    WriteText(out() / "a.bmp", "the user's own");
    fs::create_hard_link(out() / "a.bmp", dir_ / "witness");
    {
        batch::BackupRun run(store(), season::Season::Winter);
        ASSERT_FALSE(run.Keep(out() / "a.bmp"));
        EXPECT_FALSE(fs::exists(out() / "a.bmp")) << "moved, on the one file system";
        ASSERT_FALSE(
            platform::ReplaceFileContents(out() / "a.bmp", "result", platform::ReplacementFile::Durability::Buffered));
        run.Settle(out() / "a.bmp", true);
    }
    const std::vector<std::string> names = RunNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(fs::equivalent(batch::KeptFilesOf(store() / names.front()) / "a.bmp", dir_ / "witness"));
    EXPECT_EQ(ReadText(out() / "a.bmp"), "result");
}

// A result that does not take the place puts the file back, and the run keeps nothing; where something else took
// the place meanwhile, the file stays kept and a restore asks before it replaces that.
TEST_F(BackupStore, AResultNotWrittenPutsTheFileBackUnlessItsPlaceIsTaken)
{
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "free");
        WriteText(out() / "a.bmp", "the user's own");
        {
            batch::BackupRun run(store(), season::Season::Fall);
            ASSERT_FALSE(run.Keep(out() / "a.bmp"));
            if (taken)
                WriteText(out() / "a.bmp", "someone else's");
            run.Settle(out() / "a.bmp", false);
        }
        if (!taken) {
            EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
            EXPECT_TRUE(RunNames().empty());
            continue;
        }
        EXPECT_EQ(ReadText(out() / "a.bmp"), "someone else's");
        ASSERT_EQ(RunNames().size(), 1u);
        EXPECT_EQ(Restore(false).files.at(0).outcome, batch::RestoredFile::Outcome::Changed);
        EXPECT_EQ(Restore(true).files.at(0).outcome, batch::RestoredFile::Outcome::PutBack);
        EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
    }
}

#ifndef _WIN32
// A run killed between moving the file into the store and its result taking the place left still lists the file,
// and a restore puts it back into the empty place.
TEST_F(BackupStore, ARunKilledBeforeItsResultArrivesCanPutTheFileBack)
{
    WriteText(out() / "a.bmp", "the user's own");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        batch::BackupRun run(store(), season::Season::Winter);
        // No destructor runs, as when the process is killed.
        _exit(run.Keep(out() / "a.bmp") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(fs::exists(out() / "a.bmp")) << "the place stands empty, as at the kill";
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs.front().files.size(), 1u);
    EXPECT_EQ(runs.front().files.front().size, std::string("the user's own").size());
    EXPECT_EQ(runs.front().files.front().resultTime, batch::kNothingWritten);

    const batch::RestoreReport report = Restore(false);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files.front().outcome, batch::RestoredFile::Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
}

// A store on another file system than the destination gets a whole copy, and the file stays in its place until its
// result replaces it. A run stopped part way through the copy (here by the file size limit, whose signal ends the
// process as a kill would) lists no half of it as kept.
TEST_F(BackupStore, AStoreOnAnotherFileSystemKeepsAWholeCopy)
{
    const fs::path shared = "/dev/shm";
    struct stat here {};
    struct stat there {};
    if (stat(out().c_str(), &here) != 0 || stat(shared.c_str(), &there) != 0 || here.st_dev == there.st_dev ||
        access(shared.c_str(), W_OK) != 0)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    const fs::path store = shared / ("hoarvale-store-test-" + std::to_string(getpid()));
    fs::remove_all(store);
    const std::string own(100'000, 'u');
    WriteText(out() / "a.bmp", own);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{50'000, 50'000};
        setrlimit(RLIMIT_FSIZE, &limit);
        batch::BackupRun run(store, season::Season::Winter);
        _exit(run.Keep(out() / "a.bmp") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "stopped part way through the copy";
    for (const batch::BackupRunRecord &stopped : batch::ListBackupRuns(store))
        EXPECT_TRUE(stopped.files.empty()) << stopped.files.front().name << " listed at " << stopped.files.front().size;
    EXPECT_EQ(ReadText(out() / "a.bmp"), own);
    fs::remove_all(store);
    {
        batch::BackupRun run(store, season::Season::Winter);
        ASSERT_FALSE(run.Keep(out() / "a.bmp"));
        EXPECT_EQ(ReadText(out() / "a.bmp"), own) << "stays until its result takes its place";
        ASSERT_FALSE(
            platform::ReplaceFileContents(out() / "a.bmp", "result", platform::ReplacementFile::Durability::Buffered));
        run.Settle(out() / "a.bmp", true);
    }
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs.front().files.size(), 1u);
    EXPECT_EQ(runs.front().files.front().size, own.size());
    std::vector<std::string> entries;
    for (const auto &entry : fs::directory_iterator(store / runs.front().name))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"files", "manifest.txt"}));
    const auto restored = batch::RestoreBackupRun(store, std::nullopt, false);
    ASSERT_TRUE(std::holds_alternative<batch::RestoreReport>(restored));
    EXPECT_EQ(std::get<batch::RestoreReport>(restored).files.at(0).outcome, batch::RestoredFile::Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), own);
    fs::remove_all(store);
}
#endif

// A file that is no longer what the run wrote is left as it is unless forced, and stays in the run; one that is
// gone is simply put back.
TEST_F(BackupStore, RestoreLeavesAChangedFileUnlessForced)
{
    WriteText(out() / "gone.bmp", "kept too");
    {
        batch::BackupRun run(store(), season::Season::Fall);
        for (const char *name : {"a.bmp", "gone.bmp"}) {
            if (std::string(name) == "a.bmp")
                WriteText(out() / name, "the user's own");
            ASSERT_FALSE(run.Keep(out() / name));
            ASSERT_FALSE(
                platform::ReplaceFileContents(out() / name, "result", platform::ReplacementFile::Durability::Buffered));
            run.Settle(out() / name, true);
        }
    }
    WriteText(out() / "a.bmp", "edited since");
    fs::remove(out() / "gone.bmp");

    const batch::RestoreReport first = Restore(false);
    ASSERT_EQ(first.files.size(), 2u);
    EXPECT_EQ(first.files[0].outcome, batch::RestoredFile::Outcome::Changed);
    EXPECT_EQ(first.files[1].outcome, batch::RestoredFile::Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "edited since");
    EXPECT_EQ(ReadText(out() / "gone.bmp"), "kept too");
    const std::vector<batch::BackupRunRecord> left = batch::ListBackupRuns(store());
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left.front().files.size(), 1u);
    EXPECT_EQ(left.front().files.front().name, "a.bmp");
    EXPECT_EQ(left.front().season, "fall");

    const batch::RestoreReport forced = Restore(true);
    ASSERT_EQ(forced.files.size(), 1u);
    EXPECT_EQ(forced.files[0].outcome, batch::RestoredFile::Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
    EXPECT_TRUE(RunNames().empty());
    EXPECT_TRUE(std::holds_alternative<std::string>(batch::RestoreBackupRun(store(), std::nullopt, false)));
}

// Runs are restored newest first unless one is named, so a second run undone and then the first give back the
// first file.
TEST_F(BackupStore, RunsRestoreInTurnOrByName)
{
    ReplaceInARun("a.bmp", "first", "second");
    ReplaceInARun("a.bmp", std::nullopt, "third");
    const std::vector<std::string> names = RunNames();
    ASSERT_EQ(names.size(), 2u);
    auto unknown = batch::RestoreBackupRun(store(), "no-such-run", false);
    ASSERT_TRUE(std::holds_alternative<std::string>(unknown));
    EXPECT_NE(std::get<std::string>(unknown).find("no-such-run"), std::string::npos);
    auto older = batch::RestoreBackupRun(store(), names.front(), false);
    ASSERT_TRUE(std::holds_alternative<batch::RestoreReport>(older));
    EXPECT_EQ(std::get<batch::RestoreReport>(older).files.at(0).outcome, batch::RestoredFile::Outcome::Changed)
        << "the file holds the second run's result";

    EXPECT_EQ(Restore(false).files.at(0).outcome, batch::RestoredFile::Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "second");
    EXPECT_EQ(Restore(false).files.at(0).outcome, batch::RestoredFile::Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "first");
}

TEST_F(BackupStore, KeepsTheNewestTenRuns)
{
    std::vector<std::string> made;
    for (int i = 0; i < 12; ++i) {
        ReplaceInARun("a.bmp", "before " + std::to_string(i), "after");
        made.push_back(RunNames().back());
    }
    EXPECT_EQ(RunNames(), std::vector<std::string>(made.begin() + 2, made.end()));
}

TEST_F(BackupStore, KeepsNoMoreBytesThanItsLimitButAlwaysTheNewestRun)
{
    const batch::BackupLimits limits{10, 100};
    std::vector<std::string> made;
    for (int i = 0; i < 4; ++i) {
        ReplaceInARun("a.bmp", std::string(40, 'a' + static_cast<char>(i)), "after", limits);
        made.push_back(RunNames().back());
    }
    EXPECT_EQ(RunNames(), std::vector<std::string>(made.begin() + 2, made.end())) << "80 bytes kept of 160";
    ReplaceInARun("a.bmp", std::string(150, 'z'), "after", limits);
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().bytes, 150u);
}

// Other folders in the store, and a run folder whose manifest is not one the store wrote, are no runs.
TEST_F(BackupStore, OnlyItsOwnRunFoldersAreRuns)
{
    fs::create_directories(store() / "notes");
    fs::create_directories(store() / "20260101-000000-000-winter");
    WriteText(store() / "20260101-000000-000-winter" / "manifest.txt", "something else\nfolder\t/\n");
    WriteText(store() / "readme.txt", "");
    ReplaceInARun("a.bmp", "first", "second", {1, 1});
    EXPECT_EQ(RunNames().size(), 1u);
    EXPECT_TRUE(fs::exists(store() / "notes"));
    EXPECT_TRUE(fs::exists(store() / "20260101-000000-000-winter"));
}

}  // namespace
}  // namespace hoarvale
