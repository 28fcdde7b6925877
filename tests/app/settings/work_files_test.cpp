/*
 * Tests where the winter and fall work files live and how their folder is prepared. Outside
 * Windows the place depends on environment variables: the runtime folder comes first, then an
 * absolute XDG_CACHE_HOME, then .cache under HOME. Preparing the folder may be repeated, but it
 * fails when a symbolic link stands in its place.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/settings/work_files.h"
#include "test_support.h"

namespace hoarvale::app {
namespace {

#ifdef _WIN32

// Not in the root of drive C, which a normal user cannot write on current Windows.
TEST(WorkFiles, LiveInTheLocalApplicationDataFolder)
{
    const char *local = std::getenv("LOCALAPPDATA");
    // A path cannot be built from a null pointer, so the test stops here when the variable is
    // unset.
    ASSERT_NE(local, nullptr);
    const std::filesystem::path folder = std::filesystem::path(local) / "Hoarvale";
    EXPECT_EQ(WorkFilePath(Season::Winter), folder / "tempw.bmp");
    EXPECT_EQ(WorkFilePath(Season::Fall), folder / "tempf.bmp");

    ASSERT_TRUE(PrepareWorkFolder());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(PrepareWorkFolder()) << "an existing folder is fine";
}

#endif

TEST(WorkFiles, LiveInThePrivateRuntimeFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "the runtime folder and its 0700 mode are the base-directory convention's, not Windows'";
#else
    testing::IsolatedUserFolders folders;
    EXPECT_EQ(WorkFilePath(Season::Winter), folders.RuntimeDir() / "hoarvale" / "tempw.bmp");
    EXPECT_EQ(WorkFilePath(Season::Fall), folders.RuntimeDir() / "hoarvale" / "tempf.bmp");

    ASSERT_TRUE(PrepareWorkFolder());
    struct stat status {};
    ASSERT_EQ(stat((folders.RuntimeDir() / "hoarvale").c_str(), &status), 0);
    // The mask drops the file type bits: a directory's mode of 040700 leaves 0700, access for the
    // owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(PrepareWorkFolder()) << "an existing folder is fine";
#endif
}

TEST(WorkFiles, FallBackToTheCacheFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "no XDG folders on Windows";
#else
    testing::IsolatedUserFolders folders;
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(WorkFilePath(Season::Winter), folders.CacheHome() / "hoarvale" / "tempw.bmp");

    // The runtime variable is still unset here, so the cache folder is what decides.
    setenv("XDG_CACHE_HOME", "relative/cache", 1);  // Not absolute: ignored.
    const char *home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(WorkFilePath(Season::Fall), std::filesystem::path(home) / ".cache" / "hoarvale" / "tempf.bmp");
#endif
}

TEST(WorkFiles, RefuseALinkPlantedInPlaceOfTheFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link needs a privilege on Windows, and the folder is in the user's own profile";
#else
    testing::IsolatedUserFolders folders;
    // The link leads to a real folder, so a check that follows links would accept it; the link
    // itself has to be noticed.
    std::filesystem::create_directory(folders.root() / "elsewhere");
    std::filesystem::create_directory_symlink(folders.root() / "elsewhere", folders.RuntimeDir() / "hoarvale");
    EXPECT_FALSE(PrepareWorkFolder());
#endif
}

}  // namespace
}  // namespace hoarvale::app
