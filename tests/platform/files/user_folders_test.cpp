#include "platform/files/user_folders.h"

#include <filesystem>
#include <optional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/named_rows.h"
#include "support/temp_folder.h"

namespace hoarvale::platform {
namespace {

namespace fs = std::filesystem;
using testing::PrintTo;

// The rights of what stands at the path, a link itself as a link; none when nothing is there.
std::optional<mode_t> Rights(const fs::path &path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_mode & 0777;
}

// What stands at root/shared/own before the folder is made private: "shared" is a folder open to others.
struct Standing {
    const char *name;
    // Makes it; none for nothing at all, not even "shared".
    void (*make)(const fs::path &root);
    bool isPrivate;
    // The rights of "own" and of "shared" afterwards; "own" is looked at without following a link.
    std::optional<mode_t> own;
    std::optional<mode_t> shared;
};

void SharedFolder(const fs::path &root)
{
    fs::create_directory(root / "shared");
    chmod((root / "shared").c_str(), 0755);
}

class PrivateFolder : public ::testing::TestWithParam<Standing> {};

// The folder itself, and only it, ends up with the user's own rights: folders made on the way are private too, a
// folder on the way that was there keeps its rights, and a link is never followed to narrow what it leads to.
TEST_P(PrivateFolder, IsTheFolderItselfWithTheUsersRightsOnly)
{
    const Standing &row = GetParam();
    testing::TempDir root;
    if (row.make)
        row.make(root.path());
    const fs::path own = root / "shared" / "own";

    EXPECT_EQ(MakePrivateFolder(own), row.isPrivate);
    EXPECT_EQ(IsPrivateFolder(own), row.isPrivate);
    EXPECT_EQ(Rights(own), row.own);
    EXPECT_EQ(Rights(root / "shared"), row.shared);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PrivateFolder,
    ::testing::Values(
        Standing{.name = "NothingOnTheWay", .make = nullptr, .isPrivate = true, .own = 0700, .shared = 0700},
        Standing{.name = "AFolderOnTheWay", .make = SharedFolder, .isPrivate = true, .own = 0700, .shared = 0755},
        Standing{.name = "ThereOpenToOthers",
                 .make =
                     [](const fs::path &root) {
                         SharedFolder(root);
                         fs::create_directory(root / "shared" / "own");
                         chmod((root / "shared" / "own").c_str(), 0755);
                     },
                 .isPrivate = true,
                 .own = 0700,
                 .shared = 0755},
        Standing{.name = "ALinkToAFolderOpenToOthers",
                 .make =
                     [](const fs::path &root) {
                         SharedFolder(root);
                         fs::create_directory_symlink(root / "shared", root / "shared" / "own");
                     },
                 .isPrivate = false,
                 .own = 0777,
                 .shared = 0755}),
    testing::RowName());

}  // namespace
}  // namespace hoarvale::platform
