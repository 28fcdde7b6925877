#include "platform/files/handles.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::WriteText;

// A file made held stays while its writer has it, whatever a cleaner tries, and goes once the writer is gone; the
// cleaner removes nothing but a regular file.
TEST(Handles, ACleanerRemovesOnlyAFileNoWriterHolds)
{
    testing::TempDir dir;
    fs::create_directory(dir / "folder");
    Folder folder;
    ASSERT_FALSE(Folder::Open(dir.path(), folder));
    OpenFile file;
    OpenFile hold;
    ASSERT_FALSE(folder.MakeHeld("temporary", 0600, file, hold));
    ASSERT_FALSE(file.Append("half"));
    EXPECT_EQ(folder.MakeHeld("temporary", 0600, file, hold), std::errc::file_exists);
    EXPECT_TRUE(folder.RemoveUnheld("temporary"));
    EXPECT_EQ(folder.Look("temporary").kind, Entry::Kind::Regular) << "a writer holds it";
#ifndef _WIN32
    ASSERT_FALSE(file.Close());
    EXPECT_TRUE(folder.RemoveUnheld("temporary"));
    EXPECT_EQ(folder.Look("temporary").kind, Entry::Kind::Regular) << "the hold outlasts the writer's own handle";
#endif
    file = OpenFile();
    hold = OpenFile();
    EXPECT_FALSE(folder.RemoveUnheld("temporary"));
    EXPECT_EQ(folder.Look("temporary").kind, Entry::Kind::Nothing);
    EXPECT_EQ(folder.RemoveUnheld("folder"), NotARegularFileError());
    EXPECT_EQ(folder.Look("folder").kind, Entry::Kind::Directory);
}

// A rename to a free name never replaces what stands there; to a name where nothing does, it moves the file.
TEST(Handles, ARenameToAFreeNameReplacesNothing)
{
    testing::TempDir dir;
    WriteText(dir / "new", "new");
    WriteText(dir / "theirs", "theirs");
    Folder folder;
    ASSERT_FALSE(Folder::Open(dir.path(), folder));
    EXPECT_EQ(folder.RenameInto("new", folder, "theirs", false), std::errc::file_exists);
    EXPECT_EQ(ReadText(dir / "theirs"), "theirs");
#ifndef _WIN32
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(folder.RenameInto("new", folder, "dangling", false), std::errc::file_exists);
    EXPECT_EQ(folder.Look("dangling").kind, Entry::Kind::Link);
#endif
    ASSERT_FALSE(folder.RenameInto("new", folder, "free", false));
    EXPECT_EQ(ReadText(dir / "free"), "new");
    EXPECT_EQ(folder.Look("new").kind, Entry::Kind::Nothing);
}

#ifndef _WIN32
// A folder reached without links: a link anywhere on the way refuses it, and a plain path opens.
TEST(Handles, AFolderReachedWithoutLinksRefusesALinkOnTheWay)
{
    testing::TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    fs::create_directories(root / "real" / "inner");
    fs::create_directory_symlink(root / "real", root / "link");
    Folder folder;
    EXPECT_FALSE(Folder::OpenWithoutLinks(root / "real" / "inner", folder));
    EXPECT_EQ(folder.Look().kind, Entry::Kind::Directory);
    for (const fs::path &through : {root / "link" / "inner", root / "link"})
        EXPECT_EQ(Folder::OpenWithoutLinks(through, folder), std::errc::too_many_symbolic_link_levels) << through;
    EXPECT_EQ(Folder::OpenWithoutLinks(root / "real" / ".." / "real", folder), std::errc::invalid_argument);
    EXPECT_EQ(Folder::OpenWithoutLinks("real", folder), std::errc::invalid_argument);
    EXPECT_FALSE(Folder::Open(root / "link", folder)) << "a folder the user names may be a link";
}

// What a folder reads is a regular file of its own: never through a link, and never a pipe it would wait on.
TEST(Handles, ReadsOnlyARegularFileOfItsOwn)
{
    testing::TempDir dir;
    WriteText(dir / "file", "bytes");
    WriteText(dir / "secret", "someone else's");
    fs::create_symlink(dir / "secret", dir / "link");
    ASSERT_TRUE(testing::MakeFifo(dir / "pipe"));
    Folder folder;
    ASSERT_FALSE(Folder::Open(dir.path(), folder));
    OpenFile file;
    std::string text;
    ASSERT_FALSE(folder.OpenToRead("file", file));
    ASSERT_FALSE(file.ReadAll(text, 100));
    EXPECT_EQ(text, "bytes");
    EXPECT_EQ(folder.OpenToRead("link", file), std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(folder.OpenToRead("pipe", file), NotARegularFileError());
    EXPECT_EQ(folder.OpenToWrite("link", 0600, false, file), std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(folder.OpenToWrite("file", 0600, true, file), std::errc::file_exists);
    // A name that is no name of the folder's own reaches nothing, not even the file beside it.
    fs::create_directory(dir / "inner");
    Folder inner;
    ASSERT_FALSE(Folder::Open(dir / "inner", inner));
    for (const char *name : {"../file", "../made", "", "."}) {
        EXPECT_EQ(inner.OpenToRead(name, file), std::errc::no_such_file_or_directory) << name;
        EXPECT_EQ(inner.OpenToWrite(name, 0600, false, file), std::errc::no_such_file_or_directory) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "made")) << "nothing is made outside the folder";
    EXPECT_EQ(ReadText(dir / "secret"), "someone else's");
}

// A link is linked, renamed and removed itself, never what it leads to; a folder goes with what it holds, and a
// link inside it goes without its target.
TEST(Handles, ALinkIsMovedAndRemovedItself)
{
    testing::TempDir dir;
    fs::create_directories(dir / "a" / "inner");
    fs::create_directories(dir / "b");
    WriteText(dir / "target", "stays");
    fs::create_symlink(dir / "target", dir / "a" / "link");
    fs::create_symlink(dir / "target", dir / "a" / "inner" / "link");
    Folder a;
    Folder b;
    ASSERT_FALSE(Folder::Open(dir / "a", a));
    ASSERT_FALSE(Folder::Open(dir / "b", b));
    ASSERT_FALSE(a.LinkInto("link", b, "linked"));
    EXPECT_EQ(b.Look("linked").kind, Entry::Kind::Link);
    EXPECT_EQ(a.LinkInto("link", b, "linked"), std::errc::file_exists);
    ASSERT_FALSE(b.RenameInto("linked", b, "renamed"));
    std::string target;
    ASSERT_FALSE(b.ReadLink("renamed", target));
    EXPECT_EQ(target, (dir / "target").string());
    ASSERT_FALSE(a.Remove("inner"));
    ASSERT_FALSE(a.Remove("link"));
    EXPECT_EQ(a.Look("inner").kind, Entry::Kind::Nothing);
    EXPECT_EQ(ReadText(dir / "target"), "stays");
    std::error_code error;
    EXPECT_EQ(a.Names(error), std::vector<std::string>{});
    EXPECT_EQ(b.Names(error), std::vector<std::string>{"renamed"});
}
#endif

}  // namespace
}  // namespace hoarvale::platform
