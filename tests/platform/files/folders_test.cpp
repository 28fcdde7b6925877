/*
 * Checks how files and folders are matched, ordered, listed, looked up and placed on drives,
 * mostly against small trees built in a temporary folder. One rule runs through the name tests:
 * letter case is ignored when matching, yet names come back in the spelling they have on disk.
 * FolderFiles gets the closest look, since it may try spellings one by one or list the folder, and
 * both ways must agree. Tests that need links, permissions or names differing only in case are
 * left out on Windows. The working directory belongs to the whole process, so the test that moves
 * it also puts it back.
 */
#include "platform/files/folders.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/base/paths.h"
#include "platform/base/sysutils.h"
#include "platform/files/file_masks.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace hoarvale::platform {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing::PrintTo;

struct MaskCase {
    const char *name;
    const char *file;
    const char *mask;
    bool matches;
};

class Masks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks, MatchLikeTheFileLists)
{
    EXPECT_EQ(MatchesMask(GetParam().file, GetParam().mask), GetParam().matches);
}

// Each question mark takes exactly one character, so the 11 characters of 01020s1.bmp cannot fill
// a 12-character mask. For a.bmp.bmp the star must first give up on the earlier .bmp, which leaves
// text over, and then take a.bmp. The long row of stars can never match, as the file ends in b and
// the mask in c; trying every split would take very long to find that out.
INSTANTIATE_TEST_SUITE_P(Cases, Masks,
                         ::testing::Values(MaskCase{"SummerTexture", "010203s1.bmp", "0?0?0?s?.bmp", true},
                                           MaskCase{"UpperCaseFromWindowsMedia", "010203S1.BMP", "0?0?0?s?.bmp", true},
                                           MaskCase{"WinterTextureLeftOut", "010203w1.bmp", "0?0?0?s?.bmp", false},
                                           MaskCase{"QuestionMarkNeedsACharacter", "01020s1.bmp", "0?0?0?s?.bmp",
                                                    false},
                                           MaskCase{"LongerNameLeftOut", "010203s1.bmp.bak", "0?0?0?s?.bmp", false},
                                           MaskCase{"StarMatchesNothing", "a.bmp", "a*.bmp", true},
                                           MaskCase{"StarBacktracks", "a.bmp.bmp", "*.bmp", true},
                                           MaskCase{"StarAlone", "anything", "*", true},
                                           MaskCase{"NarrowedToOneName", "010203T1.bmp", "010203t1.bmp", true},
                                           MaskCase{"SecondOfSeveralMasks", "x.txt", "*.bmp;*.txt", true},
                                           MaskCase{"NoneOfSeveralMasks", "x.png", "*.bmp;*.txt", false},
                                           MaskCase{"ManyStarsStayQuick", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
                                                    "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", false}),
                         testing::RowName());

TEST(FileNames, CompareAndSortWithoutRegardToCase)
{
    EXPECT_TRUE(SameText("010203S1.BMP", "010203s1.bmp"));
    EXPECT_FALSE(SameText("010203s1.bmp", "010203s1.bm"));
    Names names{"b.bmp", "A.bmp", "a.bmp", "C.bmp"};
    // std::sort promises no order among equal elements, so A.bmp before a.bmp needs FileNameLess
    // itself to rank names that differ only in case.
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) { return FileNameLess(a, b); });
    EXPECT_EQ(names, (Names{"A.bmp", "a.bmp", "b.bmp", "C.bmp"}));
    // Bytes beyond ASCII order as the bytes they are, after every letter, on every machine.
    EXPECT_TRUE(FileNameLess("z.bmp", "\xC3\xA9.bmp"));
    // Where char is signed, 0xC3 is negative and a plain comparison would put it before z, so the
    // bytes have to be compared as unsigned values.
    EXPECT_FALSE(FileNameLess("\xC3\xA9.bmp", "z.bmp"));
}

TEST(Folders, ListVisibleEntriesSortedAndFilesByMask)
{
    testing::TempDir folder;
    for (const char *name : {"010102s1.bmp", "010101S1.BMP", "010101w1.bmp", ".010103s1.bmp", "notes.txt"})
        testing::WriteText(folder / name, "x");
    // The folder 010104s1.bmp fits the file mask on purpose: it must appear among the subfolders
    // and not among the files.
    for (const char *name : {"zeta", "Alpha", ".hidden", "010104s1.bmp"})
        fs::create_directory(folder / name);

    EXPECT_EQ(ListFiles(folder.path().string(), "0?0?0?s?.bmp"), (Names{"010101S1.BMP", "010102s1.bmp"}));
    EXPECT_EQ(ListSubfolders(folder.path().string()), (Names{"010104s1.bmp", "Alpha", "zeta"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListFiles((folder / "absent").string(), "*").empty());
}

// One file is the same file through a hard link or a link; two files holding the same bytes are not, and neither is
// a path where nothing stands, even beside itself.
TEST(Folders, SameFileComparesFilesNotPaths)
{
    testing::TempDir dir;
    testing::WriteText(dir / "a", "bytes");
    testing::WriteText(dir / "b", "bytes");
    std::filesystem::create_hard_link(dir / "a", dir / "hard");
    EXPECT_TRUE(SameFile(dir / "a", dir / "hard"));
    EXPECT_TRUE(SameFile(dir / "a", dir / "." / "a"));
    EXPECT_FALSE(SameFile(dir / "a", dir / "b"));
    EXPECT_FALSE(SameFile(dir / "missing", dir / "missing"));
#ifndef _WIN32
    std::filesystem::create_symlink(dir / "a", dir / "link");
    // The link is followed to a, which shares its file with hard, so two different kinds of link
    // meet at one file.
    EXPECT_TRUE(SameFile(dir / "link", dir / "hard"));
#endif
}

TEST(Folders, FilesNamedInAnyCase)
{
    testing::TempDir temp;
    for (const char *name : {"010101S1.BMP", "010102s1.bmp", ".010101s1.bmp"})
        testing::WriteText(temp / name, "x");
    fs::create_directories(temp / "010103s1.bmp");
    const std::string folder = temp.path().string();
    EXPECT_EQ(ListFilesNamed(folder, "010101s1.bmp"), Names{"010101S1.BMP"});
    EXPECT_TRUE(ListFilesNamed(folder, "010103s1.bmp").empty()) << "a folder is no file";
    // Hidden files are left out here even when asked for in their exact spelling, unlike
    // FolderFiles::Find, which does find .hidden.bmp by its own name.
    EXPECT_TRUE(ListFilesNamed(folder, ".010101s1.bmp").empty()) << "hidden";
    EXPECT_TRUE(ListFilesNamed(folder + "/absent", "010101s1.bmp").empty());
}

#ifndef _WIN32
// A folder that can be entered but not listed still holds the file a path names. Root lists every folder, so the
// look is taken by an unprivileged user in a child process when the tests run as root.
TEST(Folders, FilesNamedInAFolderThatCannotBeListed)
{
    testing::TempDir temp;
    const fs::path locked = temp / "locked";
    fs::create_directories(locked);
    testing::WriteText(locked / "010101s1.bmp", "x");
    // The unprivileged child must be able to pass through the temporary folder to reach the locked
    // one, and that takes the execute permission for others.
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Nobody gets read permission, not even the owner, so a run by an ordinary user meets the same
    // unlistable folder without changing user.
    fs::permissions(locked,
                    fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(locked / "010101s1.bmp",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports by exit code and leaves through _exit: returning would run the destructor
    // of its copy of temp and carry on with the test program a second time.
    if (child == 0) {
        // The group has to go first, because once the user is changed the process no longer has
        // the right to change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        std::error_code error;
        // Both halves are needed: an empty list alone could mean an empty folder, and the error
        // tells that listing was refused.
        const bool unlistable = ListFiles(locked.string(), "*", &error).empty() && error;
        const bool found = ListFilesNamed(locked.string(), "010101s1.bmp") == Names{"010101s1.bmp"};
        const bool nothingElse = ListFilesNamed(locked.string(), "010102s1.bmp").empty();
        // Code 2 says the folder was listable, so the test proved nothing; 1 says the lookup gave
        // a wrong answer, and 0 that all held.
        _exit(!unlistable ? 2 : (found && nothingElse) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Read permission comes back before the assertions below can end the test, so that the folder
    // can be listed and emptied again.
    fs::permissions(locked, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "the child could not drop its privileges";
    ASSERT_NE(WEXITSTATUS(status), 2) << "the folder could be listed after all";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the file the path names was not found";
}
#endif

#ifndef _WIN32
struct LookupCase {
    const char *name;
    const char *sought;
    std::optional<std::string> found;
};

// Each name is found by the one rule whether its other spellings are looked at one by one or the folder is listed:
// its own spelling, else the first in name order of the files in another case, never a folder, a hidden file or a
// link that leads nowhere.
TEST(FolderFiles, FindByTheOneRuleLookingOrListing)
{
    // Several of these names differ only in case and must stand side by side, so the temporary
    // folder has to be on a file system that tells case apart.
    testing::TempDir temp;
    for (const char *name : {"010101S1.BMP", "010101s1.Bmp", "010102s1.bmp", "010102S1.bmp", "010103s1.bmp",
                             ".hidden.bmp", "texturesofwinter.bmp"})
        testing::WriteText(temp / name, "x");
    // A folder takes the exact spelling 010101s1.bmp, so a search for it has to pass over its own
    // spelling and go on to the files in another case.
    fs::create_directories(temp / "010101s1.bmp");
    fs::create_symlink("010103s1.bmp", temp / "LINK.BMP");
    fs::create_symlink("nowhere.bmp", temp / "GONE.BMP");
    // For 010102S1.BMP no file has that spelling, and of the two others 010102S1.bmp comes first,
    // since S sorts before s. TexturesOfWinter.BMP has 19 letters and so 524,287 other spellings,
    // beyond even the larger allowance of 65,536 below, which leaves it to the listing in both
    // rounds.
    const LookupCase cases[] = {
        {.name = "FirstInNameOrderPastAFolder", .sought = "010101s1.bmp", .found = "010101S1.BMP"},
        {.name = "OwnSpellingFirst", .sought = "010102s1.bmp", .found = "010102s1.bmp"},
        {.name = "FirstOfTwoOthers", .sought = "010102S1.BMP", .found = "010102S1.bmp"},
        {.name = "LinkToAFile", .sought = "link.bmp", .found = "LINK.BMP"},
        {.name = "LinkToNothing", .sought = "gone.bmp", .found = std::nullopt},
        {.name = "HiddenOnlyInItsOwnSpelling", .sought = ".HIDDEN.BMP", .found = std::nullopt},
        {.name = "HiddenOwnSpelling", .sought = ".hidden.bmp", .found = ".hidden.bmp"},
        {.name = "Missing", .sought = "010104s1.bmp", .found = std::nullopt},
        {.name = "OnlyLettersDiffer", .sought = "010103s2.bmp", .found = std::nullopt},
        {.name = "TooManyLettersToLookAt", .sought = "TexturesOfWinter.BMP", .found = "texturesofwinter.bmp"},
    };
    // With no looks allowed, another spelling can only come from the listing; with 65,536 the
    // four-letter names, 15 other spellings each, can be tried one by one.
    for (const std::uintmax_t looks : {std::uintmax_t{0}, std::uintmax_t{1} << 16}) {
        for (const LookupCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (looks == 0 ? ", listed" : ", looked at"));
            // A new object for each case, as looks used up or a listing made for one case would
            // change how the next is answered.
            FolderFiles files(temp.path().string(), looks);
            EXPECT_EQ(files.Find(c.sought), c.found);
        }
    }
}

// Other spellings are looked at while the looks last; then the folder is listed, once, whatever is added after.
TEST(FolderFiles, ListOnceWhenTheLooksRunOut)
{
    testing::TempDir temp;
    testing::WriteText(temp / "010101S1.BMP", "x");
    // Exactly the 15 other spellings of a name of four letters.
    FolderFiles files(temp.path().string(), 15);
    // The letters are s, b, m and p, giving 2 x 2 x 2 x 2 = 16 spellings, less the one sought.
    // This search fits the allowance and needs no listing.
    EXPECT_EQ(files.Find("010101s1.bmp"), "010101S1.BMP");
    // Made after the first search, so finding it shows that no listing had been taken by then.
    testing::WriteText(temp / "010102S1.BMP", "x");
    EXPECT_EQ(files.Find("010102s1.bmp"), "010102S1.BMP") << "the listing made now holds it";
    // Made after the listing, so it must stay unseen: one FolderFiles object does not notice files
    // in another case that arrive once it has listed the folder.
    testing::WriteText(temp / "010103S1.BMP", "x");
    EXPECT_EQ(files.Find("010103s1.bmp"), std::nullopt) << "the folder was listed again";
}
#endif

// Many names in one listing, each found in its own letter case among names whose hashes share slots.
TEST(FolderFiles, ManyNamesInOneListing)
{
    testing::TempDir temp;
    for (int i = 0; i < 300; ++i)
        testing::WriteText(temp / ("t" + std::to_string(i) + ".bmp"), "x");
    // No looks are allowed, so all the searches below are answered from the listing.
    FolderFiles files(temp.path().string(), 0);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(files.FindInAnotherCase("T" + std::to_string(i) + ".BMP"), "t" + std::to_string(i) + ".bmp");
    // The files end at t299.bmp, so this name is one past the last and must not be taken for a
    // neighbour.
    EXPECT_EQ(files.FindInAnotherCase("T300.BMP"), std::nullopt);
}

TEST(Folders, PathPartsInTheListsForm)
{
    using testing::NativePath;
    EXPECT_EQ(JoinPath(NativePath("/a/b"), "c.bmp"), NativePath("/a/b/c.bmp"));
    // The root already ends in a delimiter and must not get a second; an empty folder, next, adds
    // none, or the relative name would turn into one at the root.
    EXPECT_EQ(JoinPath(NativePath("/"), "c.bmp"), NativePath("/c.bmp"));
    EXPECT_EQ(JoinPath("", "c.bmp"), "c.bmp");
    EXPECT_EQ(ExtractFileName(NativePath("/a/b/c.bmp")), "c.bmp");
    EXPECT_EQ(ExtractFileName("c.bmp"), "c.bmp");
    EXPECT_EQ(ExtractFileDir(NativePath("/a/b/c.bmp")), NativePath("/a/b"));
    EXPECT_EQ(ExtractFileDir(NativePath("/c.bmp")), NativePath("/"));
    EXPECT_EQ(ExtractFileDir("c.bmp"), "");
    // The chain runs from the root down to the folder itself, and a relative path, having no root
    // to start from, gives no chain.
    EXPECT_EQ(FolderChain(NativePath("/a/b")), (Names{NativePath("/"), NativePath("/a"), NativePath("/a/b")}));
    EXPECT_EQ(FolderChain(NativePath("/")), (Names{NativePath("/")}));
    EXPECT_TRUE(FolderChain("relative").empty());
}

TEST(Folders, DriveLettersStartTheirPaths)
{
    if (PathDelim != '\\')
        GTEST_SKIP() << "drive letters are Windows'";
    EXPECT_EQ(ExtractFileDir("D:c.bmp"), "D:") << "relative to the drive's current folder";
    EXPECT_EQ(ExtractFileName("D:c.bmp"), "c.bmp");
    EXPECT_EQ(FolderChain("d:\\Games"), (Names{"d:\\", "d:\\Games"}));
    // The answer is the drive as the list spells it, not as the path does, so it can be compared
    // with the list's entries.
    EXPECT_EQ(DriveOf("c:\\games\\cfs", {"C:\\", "D:\\"}), "C:\\") << "drive letters in either case";
    EXPECT_EQ(DriveOf("E:\\games", {"C:\\", "D:\\"}), std::nullopt);
}

TEST(Folders, WorkingDirectoryMovesAndReadsBackWithoutTrailingDelimiter)
{
    // Kept because later tests in the same process read the working directory too.
    const std::string start = GetCurrentDir();
    testing::TempDir folder;
    fs::create_directory(folder / "sub");
    EXPECT_TRUE(SetCurrentDir((folder / "sub").string() + "/"));
    // The system may report the directory with links resolved, so the expected path is made
    // canonical before comparing.
    EXPECT_EQ(GetCurrentDir(), fs::canonical(folder / "sub").string());
    // A refused change must leave the process where it was, in sub, as the next line checks.
    EXPECT_FALSE(SetCurrentDir((folder / "absent").string()));
    EXPECT_EQ(GetCurrentDir(), fs::canonical(folder / "sub").string());
    // Moves out before the temporary folder is destroyed, since Windows does not remove a
    // directory that is some process's current one.
    ASSERT_TRUE(SetCurrentDir(start));
}

TEST(Drives, RootAndDeviceBackedFolderMountsOnly)
{
    testing::TempDir folder;
    fs::create_directories(folder / "media" / "usb stick");
    fs::create_directories(folder / "data");
    testing::WriteText(folder / "hostname", "x");
    const std::string root = folder.path().string();
    if (PathDelim != '/')
        GTEST_SKIP() << "a mount table names folders from the root '/'; Windows has drive letters instead";
    // Mount tables write a space inside a path as the octal escape \040. The folder data is listed
    // twice, first as tmpfs and then on a device, and only the second entry earns it a place.
    const std::string table = "overlay / overlay rw 0 0\n"
                              "proc /proc proc rw 0 0\n"
                              "tmpfs " +
                              root +
                              "/data tmpfs rw 0 0\n"
                              "/dev/sdb1 " +
                              root +
                              "/media/usb\\040stick vfat rw 0 0\n"
                              "/dev/sda1 " +
                              root +
                              "/hostname ext4 rw 0 0\n"
                              "/dev/sda2 " +
                              root +
                              "/data ext4 rw 0 0\n"
                              "/dev/sda3 " +
                              root + "/absent ext4 rw 0 0\n";
    // The root counts although overlay is no device. Left out are proc, the device mounted on
    // hostname, which is a file, and the one on absent, which does not exist. The result is in
    // name order, with data before media although the table has them the other way round.
    const Names drives = DrivesFromMountTable(table);
    EXPECT_EQ(drives, (Names{"/", root + "/data", root + "/media/usb stick"}));

    // Both the root and data contain this path, and the deeper one must win.
    EXPECT_EQ(DriveOf(root + "/data/x", drives), root + "/data");
    EXPECT_EQ(DriveOf(root + "/database", drives), "/") << "a prefix of the name is not a containing drive";
    EXPECT_EQ(DriveOf("/", drives), "/");
    EXPECT_EQ(ListDrives().front(), "/");
}

TEST(Drives, TheWorkingFolderLiesOnAListedDrive)
{
    // Reads the real drives of the machine running the test, so only what must hold on any machine
    // is checked, not particular names.
    const Names drives = ListDrives();
    const std::optional<std::string> drive = DriveOf(GetCurrentDir(), drives);
    EXPECT_TRUE(drive) << GetCurrentDir();
    for (const std::string &listed : drives)
        EXPECT_TRUE(fs::is_directory(listed)) << listed;
}

}  // namespace
}  // namespace hoarvale::platform
