#include <cstdlib>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "settings/backups_folder.h"
#include "settings/work_files.h"
#include "support/bytes.h"
#include "support/environment_variables.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/test_files.h"
#include "texture_file/texture_file.h"

namespace hoarvale::settings {
namespace {

using testing::PrintTo;

#ifdef _WIN32

// Not in the root of drive C, which a normal user cannot write on current Windows; in the folder %LOCALAPPDATA%
// names, with the kept runs of batches.
TEST(WorkFiles, LiveInTheLocalApplicationDataFolder)
{
    testing::IsolatedUserFolders folders;
    const std::filesystem::path folder = folders.LocalAppData() / "Hoarvale";
    EXPECT_EQ(WorkFilePath(season::Season::Winter), folder / "tempw.bmp");
    EXPECT_EQ(WorkFilePath(season::Season::Fall), folder / "tempf.bmp");
    EXPECT_EQ(BackupsFolder(), folders.BackupStore());

    ASSERT_TRUE(PrepareWorkFolder());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(PrepareWorkFolder()) << "an existing folder is fine";
}

// A variable that names no absolute folder would move the files with the working folder: the system's folder for the
// profile is taken instead.
TEST(WorkFiles, TakeTheProfilesFolderOverARelativeVariable)
{
    testing::IsolatedUserFolders folders;
    testing::SetVariable("LOCALAPPDATA", "relative\\folder");
    const std::filesystem::path work = WorkFilePath(season::Season::Winter);
    EXPECT_TRUE(work.is_absolute()) << work;
    EXPECT_EQ(work.filename(), "tempw.bmp");
    EXPECT_EQ(work.parent_path().filename(), "Hoarvale");
    EXPECT_EQ(BackupsFolder().parent_path(), work.parent_path());
}

#else

// The runtime and cache folders, their private modes and planted links and pipes are the base-directory
// convention's; Windows keeps the work files in the user's own profile, as above.

TEST(WorkFiles, LiveInThePrivateRuntimeFolder)
{
    testing::IsolatedUserFolders folders;
    EXPECT_EQ(WorkFilePath(season::Season::Winter), folders.RuntimeDir() / "hoarvale" / "tempw.bmp");
    EXPECT_EQ(WorkFilePath(season::Season::Fall), folders.RuntimeDir() / "hoarvale" / "tempf.bmp");

    ASSERT_TRUE(PrepareWorkFolder());
    struct stat status {};
    ASSERT_EQ(stat((folders.RuntimeDir() / "hoarvale").c_str(), &status), 0);
    // The mask drops the file type and the special bits and keeps the nine permission bits; 0700
    // leaves access to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(PrepareWorkFolder()) << "an existing folder is fine";
}

// Walks down the order of choice: without a runtime folder the cache variable decides, and when
// that is relative, the .cache folder under HOME does.
TEST(WorkFiles, FallBackToTheCacheFolder)
{
    testing::IsolatedUserFolders folders;
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(WorkFilePath(season::Season::Winter), folders.CacheHome() / "hoarvale" / "tempw.bmp");

    setenv("XDG_CACHE_HOME", "relative/cache", 1);  // Not absolute: ignored.
    const char *home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(WorkFilePath(season::Season::Fall), std::filesystem::path(home) / ".cache" / "hoarvale" / "tempf.bmp");
}

// The link leads to an existing folder, so a check that followed it would find nothing wrong; the
// refusal has to come from the link itself.
TEST(WorkFiles, RefuseALinkPlantedInPlaceOfTheFolder)
{
    testing::IsolatedUserFolders folders;
    std::filesystem::create_directory(folders.root() / "elsewhere");
    std::filesystem::create_directory_symlink(folders.root() / "elsewhere", folders.RuntimeDir() / "hoarvale");
    EXPECT_FALSE(PrepareWorkFolder());
}

// A runtime folder of its own with these rights, or else a link to the private one.
struct RuntimeFolder {
    const char *name;
    // Applied only when the row makes a folder of its own; a link row never uses it.
    mode_t mode;
    bool link = false;
};

class NotPrivateRuntimeFolder : public ::testing::TestWithParam<RuntimeFolder> {};

// The cache path as the result shows that the runtime folder was passed over, not that the call
// failed.
TEST_P(NotPrivateRuntimeFolder, IsNotUsed)
{
    testing::IsolatedUserFolders folders;
    const std::filesystem::path runtime = folders.root() / (GetParam().link ? "link" : "shared");
    if (GetParam().link) {
        // The target is the fixture's private folder, so nothing but the link can be the reason
        // for turning it down.
        std::filesystem::create_directory_symlink(folders.RuntimeDir(), runtime);
    } else {
        std::filesystem::create_directory(runtime);
        // The mode create_directory gives depends on the process's umask, while chmod sets exactly
        // these bits, the sticky one included.
        ASSERT_EQ(chmod(runtime.c_str(), GetParam().mode), 0);
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(WorkFilePath(season::Season::Winter), folders.CacheHome() / "hoarvale" / "tempw.bmp");
}

INSTANTIATE_TEST_SUITE_P(Folders, NotPrivateRuntimeFolder,
                         ::testing::Values(RuntimeFolder{"StickyAndOpenToAllAsTmp", 01777},
                                           RuntimeFolder{"ReadableByOthers", 0755},
                                           RuntimeFolder{"LinkToAPrivateFolder", 0700, true}),
                         testing::RowName());

// Covers each folder made on the way to the work folder, not just the last one.
TEST(WorkFiles, FoldersTheProgramCreatesArePrivate)
{
    testing::IsolatedUserFolders folders;
    unsetenv("XDG_RUNTIME_DIR");
    // Neither "new" nor "cache" exists yet, so preparing the work folder has to make three levels.
    setenv("XDG_CACHE_HOME", (folders.root() / "new" / "cache").c_str(), 1);
    ASSERT_TRUE(PrepareWorkFolder());
    for (const char *created : {"new", "new/cache", "new/cache/hoarvale"}) {
        struct stat status {};
        ASSERT_EQ(stat((folders.root() / created).c_str(), &status), 0) << created;
        // Under a common umask of 022 a folder made without an explicit mode would show 0755 here.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << created;
    }
}

TEST(WorkFiles, APlantedLinkIsRemovedAndNeverWrittenThrough)
{
    testing::IsolatedUserFolders folders;
    const std::filesystem::path folder = folders.RuntimeDir() / "hoarvale";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);  // Open before its mode was fixed.
    testing::WriteBytes(folders.root() / "victim", {'m', 'i', 'n', 'e'});
    std::filesystem::create_symlink(folders.root() / "victim", WorkFilePath(season::Season::Winter));
    // A pipe in place of a work file matters because opening one for writing normally waits until
    // something reads from it.
    ASSERT_EQ(mkfifo(WorkFilePath(season::Season::Fall).c_str(), 0666), 0);

    ASSERT_TRUE(PrepareWorkFolder());
    // symlink_status looks at the entry itself. A plain exists() would answer for the link's
    // target, so a leftover link to a vanished file would pass as removed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(WorkFilePath(season::Season::Winter))));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(WorkFilePath(season::Season::Fall))));

    // Planted again after the folder was made private (only this user can): the conversion replaces the link.
    std::filesystem::create_symlink(folders.root() / "victim", WorkFilePath(season::Season::Winter));
    testing::WriteBytes(folders.root() / "summer.bmp", testing::Bytes(2000, 1));
    season::SnowGenerator snow;
    ASSERT_TRUE(texture_file::RewriteTexture(folders.root() / "summer.bmp", WorkFilePath(season::Season::Winter),
                                             season::Season::Winter, 70, snow)
                    .Ok());
    EXPECT_FALSE(std::filesystem::is_symlink(WorkFilePath(season::Season::Winter)));
    // The check above shows that the link was replaced, this one that nothing was written through
    // it first. The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(testing::ReadBytes(folders.root() / "victim"), (testing::Bytes{'m', 'i', 'n', 'e'}));
}

#endif

}  // namespace
}  // namespace hoarvale::settings
