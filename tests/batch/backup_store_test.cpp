#include "batch/backup_store.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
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
#include "batch/backup_store_files.h"
#include "platform/files/replacement_file.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;
using Outcome = batch::RestoredFile::Outcome;

void Replace(const fs::path &path, const std::string &text)
{
    ASSERT_FALSE(platform::ReplaceFileContents(path, text, platform::ReplacementFile::Durability::Buffered));
}

class BackupStore : public ::testing::Test {
protected:
    BackupStore() { fs::create_directories(out()); }

    fs::path store() const { return dir_ / "store"; }
    fs::path out() const { return dir_ / "out"; }

    // One step of a run: keeps what stands under the name in its folder and replaces it with `after`.
    static void KeepAndReplace(batch::BackupRun &run, const fs::path &path, const std::string &after)
    {
        const std::string name = path.filename().string();
        ASSERT_FALSE(run.Keep(name));
        Replace(path, after);
        run.Settle(name, true);
    }

    // One run that replaces the file `name` in the folder, holding `before` (or what it holds when none), with
    // `after`.
    void ReplaceInARun(const std::string &name, const std::optional<std::string> &before, const std::string &after,
                       batch::BackupLimits limits = {}, std::optional<fs::path> folder = std::nullopt)
    {
        const fs::path in = folder.value_or(out());
        if (before)
            WriteText(in / name, *before);
        batch::BackupRun run(store(), "winter", limits);
        ASSERT_EQ(run.Enter(in), std::nullopt);
        KeepAndReplace(run, in / name, after);
    }

    std::vector<std::string> RunNames() const
    {
        std::vector<std::string> names;
        for (const batch::BackupRunRecord &run : batch::ListBackupRuns(store()))
            names.push_back(run.name);
        return names;
    }

    batch::RestoreReport Restore(bool force, std::optional<std::string> run = std::nullopt)
    {
        auto restored = batch::RestoreBackupRun(store(), run, force);
        if (const auto *message = std::get_if<std::string>(&restored)) {
            ADD_FAILURE() << *message;
            return {};
        }
        return std::get<batch::RestoreReport>(restored);
    }

    std::string RestoreRefusal(bool force = false)
    {
        auto restored = batch::RestoreBackupRun(store(), std::nullopt, force);
        if (const auto *message = std::get_if<std::string>(&restored))
            return *message;
        ADD_FAILURE() << "restored";
        return {};
    }

    TempDir dir_;
};

// The file kept is the very file that stood at the destination, linked into the store; it stays in its place until
// its result replaces it.
TEST_F(BackupStore, KeepsTheFileItselfAndTheResultTakesItsPlace)
{
    WriteText(out() / "a.bmp", "the user's own");
    fs::permissions(out() / "a.bmp", fs::perms(0644));
    fs::create_hard_link(out() / "a.bmp", dir_ / "witness");
    {
        batch::BackupRun run(store(), "winter");
        ASSERT_EQ(run.Enter(out()), std::nullopt);
        ASSERT_FALSE(run.Keep("a.bmp"));
        EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own") << "stays until its result takes its place";
        Replace(out() / "a.bmp", "result");
        run.Settle("a.bmp", true);
        EXPECT_EQ(run.KeptCount(), 1u);
    }
    const std::vector<std::string> names = RunNames();
    ASSERT_EQ(names, std::vector<std::string>{"000001-winter"});
    EXPECT_TRUE(fs::equivalent(store() / names.front() / "files" / "a.bmp", dir_ / "witness"));
    EXPECT_EQ(ReadText(out() / "a.bmp"), "result");
}

#ifndef _WIN32
// The manifest splits its fields at tabs and its lines at line feeds: a folder and names holding them, or the escape
// itself, are listed and put back as they were.
TEST_F(BackupStore, NamesHoldingTabsLineBreaksAndBackslashesComeBackAsTheyWere)
{
    const fs::path folder = dir_ / "out\tof\\t\\here\n\\";
    fs::create_directories(folder);
    // A backslash in a name is a delimiter on Windows, so a name holding one is never taken from a manifest.
    const std::vector<std::string> names{"a\tb.bmp", "c\nd.bmp", "e\r.bmp", "f\r\n\t"};
    {
        batch::BackupRun run(store(), "winter");
        ASSERT_EQ(run.Enter(folder), std::nullopt);
        for (const std::string &name : names) {
            WriteText(folder / name, "before " + name);
            KeepAndReplace(run, folder / name, "after");
        }
    }
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().folder, fs::canonical(folder).string());
    std::vector<std::string> listed;
    for (const batch::KeptFile &file : runs.front().files)
        listed.push_back(file.name);
    EXPECT_EQ(listed, names);

    EXPECT_EQ(Restore(false).Count(Outcome::PutBack), names.size());
    for (const std::string &name : names)
        EXPECT_EQ(ReadText(folder / name), "before " + name) << name;
}
#endif

// A result that does not take its place drops what was kept for it, and the run keeps nothing; where it failed after
// its place was freed, the file kept goes back there first.
TEST_F(BackupStore, AResultNotPlacedKeepsNothing)
{
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "its place freed" : "its place as it was");
        WriteText(out() / "a.bmp", "the user's own");
        {
            batch::BackupRun run(store(), "fall");
            ASSERT_EQ(run.Enter(out()), std::nullopt);
            ASSERT_FALSE(run.Keep("a.bmp"));
            if (freed)
                fs::remove(out() / "a.bmp");
            run.Settle("a.bmp", false);
        }
        EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
        EXPECT_TRUE(RunNames().empty());
    }
}

// A name written twice in one run keeps what stood before the run, never the run's own first result, and the
// manifest has one line for it, which names the second result.
TEST_F(BackupStore, ANameWrittenTwiceKeepsOnlyWhatStoodBeforeTheRun)
{
    WriteText(out() / "a.bmp", "the user's own");
    {
        batch::BackupRun run(store(), "winter");
        ASSERT_EQ(run.Enter(out()), std::nullopt);
        KeepAndReplace(run, out() / "a.bmp", "first result");
        KeepAndReplace(run, out() / "a.bmp", "second result, longer");
        KeepAndReplace(run, out() / "new.bmp", "new");
        KeepAndReplace(run, out() / "new.bmp", "new again");
        EXPECT_EQ(run.KeptCount(), 1u);
    }
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs.front().files.size(), 1u);
    const std::string manifest = ReadText(store() / runs.front().name / "manifest.txt");
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 7) << manifest;
    EXPECT_EQ(ReadText(store() / runs.front().name / "files" / "a.bmp"), "the user's own");
    const batch::RestoreReport report = Restore(false);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files.front().outcome, Outcome::PutBack) << "the manifest names the second result";
    EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
}

#ifndef _WIN32
// A run killed after keeping a file, before its result took the place, lists the file; a restore finds the very
// file still there, says it is back and empties the store, with nothing changed.
TEST_F(BackupStore, ARunKilledBeforeItsResultArrivedChangedNothing)
{
    WriteText(out() / "a.bmp", "the user's own");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        batch::BackupRun run(store(), "winter");
        // No destructor runs, as when the process is killed.
        _exit(run.Enter(out()) || run.Keep("a.bmp") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs.front().files.size(), 1u);
    EXPECT_EQ(runs.front().files.front().resultTime, batch::kNothingWritten);
    EXPECT_FALSE(runs.front().inProgress) << "its lock went with the process";

    const batch::RestoreReport report = Restore(false);
    ASSERT_EQ(report.files.size(), 1u);
    EXPECT_EQ(report.files.front().outcome, Outcome::PutBack);
    EXPECT_TRUE(report.keptRun.empty()) << "nothing stood there but the file itself";
    EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
    EXPECT_TRUE(RunNames().empty());
}

// Where the store is on another file system than the destination, the file is copied from a handle opened on it, and
// a run stopped part way through the copy (here by the file size limit, whose signal ends the process as a kill
// would) lists no half of it. The copy keeps the file's time, and goes back whole.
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
        batch::BackupRun run(store, "winter");
        _exit(run.Enter(out()) || run.Keep("a.bmp") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "stopped part way through the copy";
    for (const batch::BackupRunRecord &stopped : batch::ListBackupRuns(store))
        EXPECT_TRUE(stopped.files.empty()) << stopped.files.front().name << " listed at " << stopped.files.front().size;
    EXPECT_EQ(ReadText(out() / "a.bmp"), own);
    fs::remove_all(store);
    {
        batch::BackupRun run(store, "winter");
        ASSERT_EQ(run.Enter(out()), std::nullopt);
        KeepAndReplace(run, out() / "a.bmp", "result");
    }
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs.front().files.size(), 1u);
    EXPECT_EQ(runs.front().files.front().size, own.size());
    const auto restored = batch::RestoreBackupRun(store, std::nullopt, false);
    ASSERT_TRUE(std::holds_alternative<batch::RestoreReport>(restored));
    EXPECT_EQ(std::get<batch::RestoreReport>(restored).files.at(0).outcome, Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), own);
    fs::remove_all(store);
}

// The copy is made from a handle opened without following a link: a link swapped in for the file after it was
// looked at (here already in place when the copy starts) is never read through, and nothing is kept.
TEST_F(BackupStore, AKeptCopyNeverReadsThroughALinkSwappedIn)
{
    WriteText(dir_ / "secret", "root's own");
    WriteText(out() / "a.bmp", "the user's own");
    platform::Folder from;
    platform::Folder run;
    platform::Folder files;
    fs::create_directories(dir_ / "run" / "files");
    ASSERT_FALSE(platform::Folder::Open(out(), from));
    ASSERT_FALSE(platform::Folder::Open(dir_ / "run", run));
    ASSERT_FALSE(platform::Folder::Open(dir_ / "run" / "files", files));
    // As looked at: a regular file that others may write, which is copied rather than linked.
    platform::Entry looked = from.Look("a.bmp");
    looked.permissions = 0666;
    fs::remove(out() / "a.bmp");
    fs::create_symlink(dir_ / "secret", out() / "a.bmp");

    EXPECT_TRUE(batch::store::KeepEntry(from, "a.bmp", looked, run, files));
    EXPECT_TRUE(fs::is_empty(dir_ / "run" / "files"));
    EXPECT_FALSE(fs::exists(dir_ / "run" / "copying"));
}

// A restore reaches the folder the run wrote into without following a link, and only that very folder: one
// replaced by a link to another folder, or by another folder of the name, gets nothing, and neither does what the
// link leads to.
struct SwappedFolderRow {
    const char *name;
    bool link;
    const char *says;
};

class SwappedFolder : public BackupStore, public ::testing::WithParamInterface<SwappedFolderRow> {};

TEST_P(SwappedFolder, GetsNothing)
{
    ReplaceInARun("a.bmp", "the user's own", "result");
    fs::rename(out(), dir_ / "moved");
    fs::create_directories(dir_ / "elsewhere");
    if (GetParam().link)
        fs::create_directory_symlink(dir_ / "elsewhere", out());
    else
        fs::create_directories(out());
    const std::string refusal = RestoreRefusal(true);
    EXPECT_NE(refusal.find(GetParam().says), std::string::npos) << refusal;
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
    if (!GetParam().link) {
        EXPECT_TRUE(fs::is_empty(out()));
    }
    ASSERT_EQ(batch::ListBackupRuns(store()).size(), 1u) << "the run still holds its file";
}

INSTANTIATE_TEST_SUITE_P(
    BackupStore, SwappedFolder,
    ::testing::Values(SwappedFolderRow{.name = "ByALink", .link = true, .says = "a link"},
                      SwappedFolderRow{.name = "ByAnotherFolder", .link = false, .says = "no longer the folder"}),
    testing::RowName{});

// A store that is not the user's own, in any part, is refused with its path named, and nothing is read from it or
// put back from it.
struct UntrustedStoreRow {
    const char *name;
    // What is done to a store holding one run of one file, and the part the refusal names.
    void (*spoil)(const fs::path &store, const fs::path &run);
    const char *names;
    const char *says;
    bool needsRoot = false;
};

class UntrustedStore : public BackupStore, public ::testing::WithParamInterface<UntrustedStoreRow> {};

TEST_P(UntrustedStore, IsRefused)
{
    const UntrustedStoreRow &row = GetParam();
    if (row.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    ReplaceInARun("a.bmp", "the user's own", "result");
    const std::vector<std::string> names = RunNames();
    ASSERT_EQ(names.size(), 1u);
    row.spoil(store(), store() / names.front());

    const std::optional<std::string> problem = batch::BackupStoreProblem(store());
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(row.says), std::string::npos) << *problem;
    EXPECT_NE(problem->find(row.names), std::string::npos) << *problem;
    EXPECT_TRUE(batch::ListBackupRuns(store()).empty());
    EXPECT_EQ(RestoreRefusal(true), *problem);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "result");
}

INSTANTIATE_TEST_SUITE_P(
    BackupStore, UntrustedStore,
    ::testing::Values(UntrustedStoreRow{.name = "StoreIsALink",
                                        .spoil =
                                            [](const fs::path &store, const fs::path &) {
                                                fs::rename(store, store.string() + ".real");
                                                fs::create_directory_symlink(store.string() + ".real", store);
                                            },
                                        .names = "store",
                                        .says = "is a link"},
                      UntrustedStoreRow{.name = "StoreWritableByOthers",
                                        .spoil = [](const fs::path &store,
                                                    const fs::path &) { fs::permissions(store, fs::perms(0777)); },
                                        .names = "store",
                                        .says = "may be written by other users"},
                      UntrustedStoreRow{.name = "RunFolderIsALink",
                                        .spoil =
                                            [](const fs::path &, const fs::path &run) {
                                                fs::rename(run, run.parent_path().parent_path() / "planted");
                                                fs::create_directory_symlink(
                                                    run.parent_path().parent_path() / "planted", run);
                                            },
                                        .names = "000001-winter",
                                        .says = "is a link"},
                      UntrustedStoreRow{.name = "KeptFileWritableByOthers",
                                        .spoil =
                                            [](const fs::path &, const fs::path &run) {
                                                fs::permissions(run / "files" / "a.bmp", fs::perms(0666));
                                            },
                                        .names = "a.bmp",
                                        .says = "may be written by other users"},
                      UntrustedStoreRow{.name = "ManifestOfAnotherUser",
                                        .spoil =
                                            [](const fs::path &, const fs::path &run) {
                                                (void)!chown((run / "manifest.txt").c_str(), 65534, 65534);
                                            },
                                        .names = "manifest.txt",
                                        .says = "belongs to another user",
                                        .needsRoot = true}),
    testing::RowName{});

// A restore writes only regular files: a link standing in the place is never written through (with --force it is
// kept and replaced, itself), and a pipe or folder is never replaced. Across file systems the file goes back as a
// new file renamed over the place. Each row runs with the store on this file system and on another one.
struct StandingRow {
    const char *name;
    void (*plant)(const fs::path &place, const fs::path &victim);
    Outcome unforced;
    Outcome forced;
};

class SomethingStandsThere : public BackupStore, public ::testing::WithParamInterface<StandingRow> {};

TEST_P(SomethingStandsThere, IsNeverWrittenThrough)
{
    const StandingRow &row = GetParam();
    struct stat shared {};
    const bool otherFileSystem = stat("/dev/shm", &shared) == 0 && access("/dev/shm", W_OK) == 0;
    for (const bool elsewhere : {false, true}) {
        if (elsewhere && !otherFileSystem)
            continue;
        SCOPED_TRACE(elsewhere ? "store on another file system" : "store beside");
        const fs::path storePath =
            elsewhere ? fs::path("/dev/shm") / ("hoarvale-store-test-" + std::to_string(getpid())) : store();
        fs::remove_all(storePath);
        fs::remove_all(out());
        fs::create_directories(out());
        WriteText(out() / "a.bmp", "the user's own");
        {
            batch::BackupRun run(storePath, "winter");
            ASSERT_EQ(run.Enter(out()), std::nullopt);
            KeepAndReplace(run, out() / "a.bmp", "result");
        }
        WriteText(dir_ / "victim", "someone else's");
        fs::remove(out() / "a.bmp");
        row.plant(out() / "a.bmp", dir_ / "victim");

        for (const bool force : {false, true}) {
            auto restored = batch::RestoreBackupRun(storePath, std::nullopt, force);
            ASSERT_TRUE(std::holds_alternative<batch::RestoreReport>(restored));
            const batch::RestoreReport &report = std::get<batch::RestoreReport>(restored);
            ASSERT_EQ(report.files.size(), 1u);
            EXPECT_EQ(report.files.front().outcome, force ? row.forced : row.unforced) << force;
            EXPECT_EQ(ReadText(dir_ / "victim"), "someone else's");
            if (report.files.front().outcome == Outcome::PutBack)
                break;
        }
        if (row.forced == Outcome::PutBack) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out() / "a.bmp")));
            EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
            const std::vector<batch::BackupRunRecord> left = batch::ListBackupRuns(storePath);
            ASSERT_EQ(left.size(), 1u) << "the restore's own run keeps the link";
            EXPECT_TRUE(left.front().IsRestore());
            EXPECT_TRUE(fs::is_symlink(storePath / left.front().name / "files" / "a.bmp"));
        } else {
            ASSERT_EQ(batch::ListBackupRuns(storePath).size(), 1u) << "the file stays in its run";
        }
        fs::remove_all(storePath);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BackupStore, SomethingStandsThere,
    ::testing::Values(
        StandingRow{.name = "ALinkToAnotherFile",
                    .plant = [](const fs::path &place, const fs::path &victim) { fs::create_symlink(victim, place); },
                    .unforced = Outcome::Changed,
                    .forced = Outcome::PutBack},
        StandingRow{.name = "APipe",
                    .plant = [](const fs::path &place, const fs::path &) { ASSERT_TRUE(testing::MakeFifo(place)); },
                    .unforced = Outcome::Failed,
                    .forced = Outcome::Failed},
        StandingRow{.name = "AFolder",
                    .plant = [](const fs::path &place, const fs::path &) { fs::create_directory(place); },
                    .unforced = Outcome::Failed,
                    .forced = Outcome::Failed}),
    testing::RowName{});
#endif

// A run in progress holds itself against pruning, however many runs end meanwhile, and so does the newest run.
TEST_F(BackupStore, PruningLeavesARunInProgress)
{
    WriteText(out() / "slow.bmp", "kept by the slow run");
    fs::create_directories(dir_ / "other");
    std::optional<batch::BackupRun> slow(std::in_place, store(), "winter");
    ASSERT_EQ(slow->Enter(out()), std::nullopt);
    KeepAndReplace(*slow, out() / "slow.bmp", "slow result");
    for (int i = 0; i < 11; ++i)
        ReplaceInARun("a.bmp", "before " + std::to_string(i), "after", {}, dir_ / "other");
    std::vector<std::string> names = RunNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "000001-winter") << "the slow run stays while it runs";
    EXPECT_EQ(names.at(1), "000004-winter");
    slow.reset();
    ReplaceInARun("a.bmp", std::nullopt, "after", {}, dir_ / "other");
    names = RunNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "000004-winter");
    EXPECT_EQ(names.back(), "000013-winter");
}

// Two runs into one folder at once never interleave: the second is refused, naming the folder, until the first ends.
TEST_F(BackupStore, RunsIntoOneFolderTakeTurns)
{
    WriteText(out() / "a.bmp", "the user's own");
    std::optional<batch::BackupRun> first(std::in_place, store(), "winter");
    ASSERT_EQ(first->Enter(out()), std::nullopt);
    batch::BackupRun second(store(), "fall");
    const std::optional<std::string> refused = second.Enter(out());
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("another batch or restore is writing into '" + out().string() + "'"), std::string::npos)
        << *refused;
    fs::create_directories(dir_ / "other");
    EXPECT_EQ(second.Enter(dir_ / "other"), std::nullopt) << "another folder is free";
    first.reset();
    EXPECT_EQ(second.Enter(out()), std::nullopt);
}

// Runs are numbered in the order they began, and that number, never the time a manifest shows, orders them: a
// clock set back changes nothing of which run is newest.
TEST_F(BackupStore, RunsAreOrderedByTheirNumbers)
{
    ReplaceInARun("a.bmp", "first", "second");
    ReplaceInARun("a.bmp", std::nullopt, "third");
    const std::vector<std::string> names = RunNames();
    ASSERT_EQ(names, (std::vector<std::string>{"000001-winter", "000002-winter"}));
    // The second run's manifest says it began long before the first.
    const fs::path manifest = store() / names.back() / "manifest.txt";
    std::string text = ReadText(manifest);
    const std::size_t time = text.find("time\t");
    text.replace(time + 5, 4, "1999");
    WriteText(manifest, text);
    fs::permissions(manifest, fs::perms(0600));

    EXPECT_EQ(RunNames(), names);
    EXPECT_EQ(Restore(false).run, names.back());
    EXPECT_EQ(ReadText(out() / "a.bmp"), "second");
}

// A restore keeps what stands in each place in a run of its own first, so that it can be undone by naming that run;
// a restore with no run named steps back through the batch runs, newest first, passing over restores' own runs.
TEST_F(BackupStore, RestoresStepBackAndCanBeUndone)
{
    ReplaceInARun("a.bmp", "the user's own", "first result");
    ReplaceInARun("a.bmp", std::nullopt, "second result");
    const batch::RestoreReport newest = Restore(false);
    EXPECT_EQ(newest.run, "000002-winter");
    EXPECT_EQ(newest.keptRun, "000003-restore");
    EXPECT_EQ(ReadText(out() / "a.bmp"), "first result");
    const batch::RestoreReport older = Restore(false);
    EXPECT_EQ(older.run, "000001-winter");
    EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
    EXPECT_EQ(RestoreRefusal().rfind("no batch run is kept in '" + store().string() + "'; a restore's own run", 0), 0u);

    // Undone in turn, newest first, as batches are.
    EXPECT_EQ(Restore(false, older.keptRun).files.at(0).outcome, Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "first result");
    EXPECT_EQ(Restore(false, newest.keptRun).files.at(0).outcome, Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "second result");
}

// A file changed since the run is left as it is unless forced; forced, it is kept too, so nothing is lost. One that
// is gone is simply put back.
TEST_F(BackupStore, RestoreLeavesAChangedFileUnlessForcedAndKeepsItWhenForced)
{
    WriteText(out() / "a.bmp", "the user's own");
    WriteText(out() / "gone.bmp", "kept too");
    {
        batch::BackupRun run(store(), "fall");
        ASSERT_EQ(run.Enter(out()), std::nullopt);
        KeepAndReplace(run, out() / "a.bmp", "result");
        KeepAndReplace(run, out() / "gone.bmp", "result");
    }
    WriteText(out() / "a.bmp", "edited since");
    fs::remove(out() / "gone.bmp");

    const batch::RestoreReport first = Restore(false);
    ASSERT_EQ(first.files.size(), 2u);
    EXPECT_EQ(first.files[0].outcome, Outcome::Changed);
    EXPECT_EQ(first.files[1].outcome, Outcome::PutBack);
    EXPECT_TRUE(first.keptRun.empty());
    EXPECT_EQ(ReadText(out() / "a.bmp"), "edited since");
    EXPECT_EQ(ReadText(out() / "gone.bmp"), "kept too");

    const batch::RestoreReport forced = Restore(true);
    ASSERT_EQ(forced.files.size(), 1u);
    EXPECT_EQ(forced.files[0].outcome, Outcome::PutBack);
    EXPECT_EQ(ReadText(out() / "a.bmp"), "the user's own");
    ASSERT_FALSE(forced.keptRun.empty());
    EXPECT_EQ(ReadText(store() / forced.keptRun / "files" / "a.bmp"), "edited since");
}

TEST_F(BackupStore, KeepsTheNewestTenRuns)
{
    for (int i = 0; i < 12; ++i)
        ReplaceInARun("a.bmp", "before " + std::to_string(i), "after");
    const std::vector<std::string> names = RunNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "000003-winter");
    EXPECT_EQ(names.back(), "000012-winter");
}

TEST_F(BackupStore, KeepsNoMoreBytesThanItsLimitButAlwaysTheNewestRun)
{
    for (int i = 0; i < 2; ++i)
        ReplaceInARun("a.bmp", std::string(40, 'a'), "after", {10, 80});
    EXPECT_EQ(RunNames().size(), 2u) << "80 bytes are within a limit of 80";
    fs::remove_all(store());
    const batch::BackupLimits limits{10, 100};
    for (int i = 0; i < 4; ++i)
        ReplaceInARun("a.bmp", std::string(40, 'a' + static_cast<char>(i)), "after", limits);
    EXPECT_EQ(RunNames(), (std::vector<std::string>{"000003-winter", "000004-winter"})) << "80 bytes kept of 160";
    ReplaceInARun("a.bmp", std::string(150, 'z'), "after", limits);
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().bytes, 150u);
}

// Sizes a manifest gives are added without wrapping around.
TEST_F(BackupStore, SizesAddUpWithoutWrappingAround)
{
    WriteText(out() / "a.bmp", "a");
    WriteText(out() / "b.bmp", "b");
    {
        batch::BackupRun run(store(), "winter");
        ASSERT_EQ(run.Enter(out()), std::nullopt);
        KeepAndReplace(run, out() / "a.bmp", "result");
        KeepAndReplace(run, out() / "b.bmp", "result");
    }
    const fs::path manifest = store() / RunNames().at(0) / "manifest.txt";
    std::string text = ReadText(manifest);
    for (const char *name : {"a.bmp\t1\t", "b.bmp\t1\t"})
        text.replace(text.find(name) + 6, 1, "18446744073709551000");
    WriteText(manifest, text);
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().bytes, UINTMAX_MAX);
}

// Other folders and files in the store, and a run folder whose manifest is not one the store wrote, are no runs.
TEST_F(BackupStore, OnlyItsOwnRunFoldersAreRuns)
{
    fs::create_directories(store() / "notes");
    fs::create_directories(store() / "20260101-000000-000-winter" / "files");
    WriteText(store() / "20260101-000000-000-winter" / "manifest.txt", "something else\nfolder\t/\n");
    WriteText(store() / "readme.txt", "");
    fs::permissions(store(), fs::perms(0700));
    ReplaceInARun("a.bmp", "first", "second", {1, 1});
    EXPECT_EQ(RunNames(), std::vector<std::string>{"000001-winter"});
    EXPECT_TRUE(fs::exists(store() / "notes"));
    EXPECT_TRUE(fs::exists(store() / "20260101-000000-000-winter"));
}

}  // namespace
}  // namespace hoarvale
