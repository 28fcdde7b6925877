/*
 * Checks the rules that split, join and compare paths, and that they agree with one another. Each
 * path in the first table is put through every splitting rule at once, with separate rows for
 * Windows and for other systems because delimiters and roots differ. The joining test and the
 * sameness table run on both, with the few differing answers chosen at build time.
 */
#include "platform/base/paths.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/named_rows.h"

namespace hoarvale::platform {
namespace {

using Names = std::vector<std::string>;

// One path and what every rule of the paths unit makes of it, so that no two rules can split it differently.
struct PathCase {
    const char *name;
    std::string path;
    std::string filePath;
    std::string fileName;
    // The folder part without its closing delimiter, except where that delimiter is the root
    // itself: "/a/" becomes "/a", but "/" and "C:/" stay whole.
    std::string fileDir;
    // The root, then each longer prefix down to the path itself, without closing delimiters below
    // the root: "/a/b.bmp" gives "/", "/a", "/a/b.bmp". A relative path has no root to start from
    // and gives an empty chain.
    Names chain;
};

class PathRules : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathRules, AgreeOnWhereTheFolderEnds)
{
    const PathCase &c = GetParam();
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
    EXPECT_EQ(ExtractFileDir(c.path), c.fileDir);
    EXPECT_EQ(FolderChain(c.path), c.chain);
    EXPECT_EQ(ExtractFilePath(c.path) + ExtractFileName(c.path), c.path) << "the two parts make the whole";
}

#ifdef _WIN32
// Delimiters come back as they were written, mixed or not. A drive without a slash, as in
// "D:c.bmp", still starts a chain, with "D:" standing as both its folder and its first link.
INSTANTIATE_TEST_SUITE_P(
    Windows, PathRules,
    ::testing::Values(
        PathCase{"Backslashes", "C:\\a\\b.bmp", "C:\\a\\", "b.bmp", "C:\\a", {"C:\\", "C:\\a", "C:\\a\\b.bmp"}},
        PathCase{"ForwardSlashes", "C:/a/b.bmp", "C:/a/", "b.bmp", "C:/a", {"C:/", "C:/a", "C:/a/b.bmp"}},
        PathCase{"BothSlashes", "C:\\a/b.bmp", "C:\\a/", "b.bmp", "C:\\a", {"C:\\", "C:\\a", "C:\\a/b.bmp"}},
        PathCase{"DriveRoot", "C:/", "C:/", "", "C:/", {"C:/"}},
        PathCase{"DrivesCurrentFolder", "D:c.bmp", "D:", "c.bmp", "D:", {"D:", "D:c.bmp"}},
        PathCase{"Relative", "a/b.bmp", "a/", "b.bmp", "a", {}}),
    testing::RowName());
#else
INSTANTIATE_TEST_SUITE_P(
    Posix, PathRules,
    ::testing::Values(PathCase{"Absolute", "/a/b.bmp", "/a/", "b.bmp", "/a", {"/", "/a", "/a/b.bmp"}},
                      PathCase{"Root", "/", "/", "", "/", {"/"}},
                      // A backslash and a colon are parts of names here, and a drive letter is no root.
                      PathCase{"BackslashInAName", "/a\\b.bmp", "/", "a\\b.bmp", "/", {"/", "/a\\b.bmp"}},
                      PathCase{"ColonInAFolderName", "a:/b.bmp", "a:/", "b.bmp", "a:", {}},
                      PathCase{"Relative", "a/b.bmp", "a/", "b.bmp", "a", {}}),
    testing::RowName());
#endif

TEST(JoinPath, AddsOneDelimiterUnlessTheFolderEndsInOne)
{
    const std::string delim(1, PathDelim);
    EXPECT_EQ(JoinPath("a", "b.bmp"), "a" + delim + "b.bmp");
    EXPECT_EQ(JoinPath("a/", "b.bmp"), "a/b.bmp");
    // An empty folder adds no delimiter, since "/b.bmp" would lead to the root instead of the
    // current folder.
    EXPECT_EQ(JoinPath("", "b.bmp"), "b.bmp");
    // This variant adds its delimiter without looking at what the folder ends in, so one can be
    // doubled, and an empty folder yields a leading one.
    EXPECT_EQ(JoinPathAlwaysDelimited("a/", "b.bmp"), "a/" + delim + "b.bmp");
    EXPECT_EQ(JoinPathAlwaysDelimited("", "b.bmp"), delim + "b.bmp");
#ifdef _WIN32
    EXPECT_EQ(JoinPath("C:\\a\\", "b.bmp"), "C:\\a\\b.bmp");
#endif
}

// Two paths, and whether they name one folder and one file: names fold letter case everywhere, folders only where
// the file systems do.
struct SamenessCase {
    const char *name;
    std::string a;
    std::string b;
    bool sameFolder;
    bool sameFile;
};

class Sameness : public ::testing::TestWithParam<SamenessCase> {};

TEST_P(Sameness, FoldsNamesAlwaysAndFoldersAsTheSystemDoes)
{
    const SamenessCase &c = GetParam();
    EXPECT_EQ(SameFolder(ExtractFileDir(c.a), ExtractFileDir(c.b)), c.sameFolder);
    EXPECT_EQ(SameFilePath(c.a, c.b), c.sameFile);
    // Asked in both orders, because sameness must not depend on which path comes first.
    EXPECT_EQ(SameFilePath(c.b, c.a), c.sameFile);
}

#ifdef _WIN32
// Serves as both expected answers in "FolderInAnotherCase": the file names are equal there, so the
// folders alone decide whether the files are the same.
constexpr bool kFoldedFolders = true;
#else
constexpr bool kFoldedFolders = false;
#endif

// The last row guards against comparing folder and name run together without a delimiter: "/a"
// with "bc.bmp" and "/ab" with "c.bmp" would both read "/abc.bmp".
INSTANTIATE_TEST_SUITE_P(
    Paths, Sameness,
    ::testing::Values(SamenessCase{"Identical", "/a/T/x.bmp", "/a/T/x.bmp", true, true},
                      SamenessCase{"NameInAnotherCase", "/a/T/x.bmp", "/a/T/X.BMP", true, true},
                      SamenessCase{"FolderInAnotherCase", "/a/T/x.bmp", "/a/t/x.bmp", kFoldedFolders, kFoldedFolders},
                      SamenessCase{"OtherName", "/a/T/x.bmp", "/a/T/y.bmp", true, false},
                      SamenessCase{"OtherFolder", "/a/T/x.bmp", "/b/T/x.bmp", false, false},
                      SamenessCase{"FolderNameSplitDifferently", "/a/bc.bmp", "/ab/c.bmp", false, false}),
    testing::RowName());

}  // namespace
}  // namespace hoarvale::platform
