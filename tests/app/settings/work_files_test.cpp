#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "app/settings/work_files.h"
#include "test_support.h"

namespace hoarvale::app {
namespace {

TEST(WorkFiles, LiveInThePrivateRuntimeFolder)
{
    testing::IsolatedUserFolders folders;
    EXPECT_EQ(WorkFilePath(Season::Winter), folders.RuntimeDir() / "hoarvale" / "tempw.bmp");
    EXPECT_EQ(WorkFilePath(Season::Fall), folders.RuntimeDir() / "hoarvale" / "tempf.bmp");

    ASSERT_TRUE(PrepareWorkFolder());
    struct stat status {};
    ASSERT_EQ(stat((folders.RuntimeDir() / "hoarvale").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(PrepareWorkFolder()) << "an existing folder is fine";
}

TEST(WorkFiles, FallBackToTheCacheFolder)
{
    testing::IsolatedUserFolders folders;
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(WorkFilePath(Season::Winter), folders.CacheHome() / "hoarvale" / "tempw.bmp");

    setenv("XDG_CACHE_HOME", "relative/cache", 1);  // Not absolute: ignored.
    const char *home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(WorkFilePath(Season::Fall), std::filesystem::path(home) / ".cache" / "hoarvale" / "tempf.bmp");
}

TEST(WorkFiles, RefuseALinkPlantedInPlaceOfTheFolder)
{
    testing::IsolatedUserFolders folders;
    std::filesystem::create_directory(folders.root() / "elsewhere");
    std::filesystem::create_directory_symlink(folders.root() / "elsewhere", folders.RuntimeDir() / "hoarvale");
    EXPECT_FALSE(PrepareWorkFolder());
}

}  // namespace
}  // namespace hoarvale::app
