#include "platform/files/replacement_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/hive_test_files.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hoarvale::platform {
namespace {

namespace fs = std::filesystem;
using testing::PrintTo;

using Durability = ReplacementFile::Durability;

std::vector<std::string> Entries(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// How one replacement goes: what stands at the destination before it starts, what another writer puts there while
// it writes, and whether it is committed.
struct Replacement {
    const char *name;
    std::optional<std::string> before;
    std::optional<std::string> meanwhile;
    bool commits = true;
    Durability durability = Durability::Buffered;
    // What the destination holds at the end; none when it must not exist.
    std::optional<std::string> after;
    // Whether the file is given up before the commit, which then fails.
    bool cancels = false;
};

class ReplacementEnding : public ::testing::TestWithParam<Replacement> {};

// Whatever stood there, the destination ends either as it was or as the new file, never in between, and no
// temporary file is left beside it.
TEST_P(ReplacementEnding, LeavesTheDestinationWholeAndNothingElse)
{
    const Replacement &row = GetParam();
    testing::TempDir folder;
    const fs::path destination = folder / "out.bmp";
    if (row.before)
        testing::WriteText(destination, *row.before);
    {
        ReplacementFile file(destination);
        ASSERT_FALSE(file.Error()) << file.Error().message();
        ASSERT_TRUE(file.Write(std::string_view("new bytes")));
        if (row.meanwhile)
            testing::WriteText(destination, *row.meanwhile);
        const std::optional<std::string> shown = row.meanwhile ? row.meanwhile : row.before;
        EXPECT_EQ(fs::exists(destination), shown.has_value()) << "nothing shows before the commit";
        if (shown) {
            EXPECT_EQ(testing::ReadText(destination), *shown);
        }
        if (row.cancels) {
            file.Cancel();
            EXPECT_EQ(file.Error(), std::errc::operation_canceled);
            EXPECT_FALSE(file.Write(std::string_view("more")));
            EXPECT_EQ(Entries(folder.path()).size(), shown ? 1U : 0U) << "nothing is left beside it at once";
        }
        if (row.commits) {
            EXPECT_EQ(file.Commit(row.durability), !row.cancels) << file.Error().message();
        }
    }
    EXPECT_EQ(fs::exists(destination), row.after.has_value());
    if (row.after) {
        EXPECT_EQ(testing::ReadText(destination), *row.after);
    }
    const std::vector<std::string> expected =
        row.after ? std::vector<std::string>{"out.bmp"} : std::vector<std::string>{};
    EXPECT_EQ(Entries(folder.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ReplacementEnding,
    ::testing::Values(
        Replacement{"NewFileCommitted", std::nullopt, std::nullopt, true, Durability::Buffered, "new bytes"},
        Replacement{"NewFileCommittedToDisk", std::nullopt, std::nullopt, true, Durability::Synced, "new bytes"},
        Replacement{"NewFileAbandoned", std::nullopt, std::nullopt, false, Durability::Buffered, std::nullopt},
        Replacement{"ExistingFileReplaced", "old bytes", std::nullopt, true, Durability::Buffered, "new bytes"},
        Replacement{"ExistingFileAbandoned", "old bytes", std::nullopt, false, Durability::Buffered, "old bytes"},
        // Another writer makes the file after this one began: the later commit still takes its place.
        Replacement{"FileMadeMeanwhileIsReplaced", std::nullopt, "theirs", true, Durability::Buffered, "new bytes"},
        Replacement{"FileMadeMeanwhileIsReplacedOnDisk", std::nullopt, "theirs", true, Durability::Synced, "new bytes"},
        Replacement{"FileMadeMeanwhileStaysWhenAbandoned", std::nullopt, "theirs", false, Durability::Buffered,
                    "theirs"},
        Replacement{"NewFileCancelled", std::nullopt, std::nullopt, true, Durability::Buffered, std::nullopt, true},
        Replacement{"ExistingFileCancelled", "old bytes", std::nullopt, true, Durability::Synced, "old bytes", true}),
    testing::RowName());

bool MakeFile(const fs::path &path)
{
    testing::WriteText(path, "old bytes");
    return true;
}

bool MakeFolder(const fs::path &path)
{
    return fs::create_directory(path);
}

// A link to the null device, a character device that is written straight into; false where there is none.
bool LinkToNullDevice(const fs::path &path)
{
    std::error_code error;
    if (!fs::exists("/dev/null", error))
        return false;
    fs::create_symlink("/dev/null", path, error);
    return !error;
}

// What stands at the destination before a replacement starts.
struct Standing {
    const char *name;
    // Makes it at the path; none for nothing at all. False where the system cannot, and the row is skipped.
    bool (*make)(const fs::path &path);
    // The failure the replacement starts with; none when it writes and commits.
    std::optional<std::errc> refused;
    // What reading the destination gives once committed: a device written into keeps its place.
    std::optional<std::string> after;
};

class ReplacementStanding : public ::testing::TestWithParam<Standing> {};

// A folder is refused, a device is written straight into and a pipe that nobody reads fails at once; whatever
// stood there is the file replaced, and no other file is.
TEST_P(ReplacementStanding, DecidesHowTheDestinationIsWritten)
{
    const Standing &row = GetParam();
    testing::TempDir folder;
    const fs::path destination = folder / "out.bmp";
    const fs::path other = folder / "other.bmp";
    testing::WriteText(other, "other");
    if (row.make && !row.make(destination))
        GTEST_SKIP() << "this system cannot make it";
    ReplacementFile file(destination);
    EXPECT_EQ(file.Replaces(destination), row.make != nullptr);
    EXPECT_FALSE(file.Replaces(other));
    if (row.refused) {
        EXPECT_EQ(file.Error(), std::make_error_code(*row.refused));
        EXPECT_FALSE(file.Write(std::string_view("new bytes")));
    } else {
        ASSERT_FALSE(file.Error()) << file.Error().message();
        EXPECT_TRUE(file.Write(std::string_view("new bytes")));
        EXPECT_TRUE(file.Commit()) << file.Error().message();
    }
    if (row.after) {
        EXPECT_EQ(testing::ReadText(destination), *row.after);
    }
    EXPECT_EQ(testing::ReadText(other), "other");
}

INSTANTIATE_TEST_SUITE_P(Destinations, ReplacementStanding,
                         ::testing::Values(Standing{"Nothing", nullptr, std::nullopt, "new bytes"},
                                           Standing{"AFile", MakeFile, std::nullopt, "new bytes"},
                                           Standing{"AFolder", MakeFolder, std::errc::is_a_directory, std::nullopt},
                                           Standing{"ALinkToTheNullDevice", LinkToNullDevice, std::nullopt, ""},
                                           Standing{"APipeNobodyReads", testing::MakeFifo,
                                                    std::errc::no_such_device_or_address, std::nullopt}),
                         testing::RowName());

// Bytes in which every offset shows, so a copy from the wrong place or of the wrong length cannot pass.
testing::Bytes Numbered(std::size_t length)
{
    testing::Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A copy from an open file: where it starts, how much it takes, and from a file of what length.
struct CopyFrom {
    const char *name;
    std::size_t offset;
    std::size_t count;
    std::size_t sourceLength;
    bool copies;  // False when the file ends before the bytes asked for.
};

class ReplacementCopy : public ::testing::TestWithParam<CopyFrom> {};

// The destination holds what was written and then exactly the bytes asked for, or stays as it was when the source
// ends too soon.
TEST_P(ReplacementCopy, AppendsTheBytesOfTheOpenFile)
{
    const CopyFrom &row = GetParam();
    testing::TempDir folder;
    const testing::Bytes source = Numbered(row.sourceLength);
    testing::WriteBytes(folder / "source.bmp", source);
    testing::WriteText(folder / "out.bmp", "old");
    std::FILE *file = std::fopen((folder / "source.bmp").string().c_str(), "rb");
    ASSERT_NE(file, nullptr);

    ReplacementFile out(folder / "out.bmp");
    ASSERT_TRUE(out.Write(std::string_view("front")));
    const bool copied = out.WriteFrom(file, row.offset, row.count);
    std::fclose(file);
    EXPECT_EQ(copied, row.copies);
    if (!row.copies) {
        EXPECT_EQ(out.Error(), SourceEndedError());
        EXPECT_FALSE(out.Commit());
        EXPECT_EQ(testing::ReadText(folder / "out.bmp"), "old");
        return;
    }
    ASSERT_TRUE(out.Commit()) << out.Error().message();
    testing::Bytes expected{'f', 'r', 'o', 'n', 't'};
    expected.insert(expected.end(), source.begin() + static_cast<std::ptrdiff_t>(row.offset),
                    source.begin() + static_cast<std::ptrdiff_t>(row.offset + row.count));
    EXPECT_EQ(testing::ReadBytes(folder / "out.bmp"), expected);
}

INSTANTIATE_TEST_SUITE_P(Copies, ReplacementCopy,
                         ::testing::Values(CopyFrom{"TheRestOfATexture", 4096, 62518, 66614, true},
                                           CopyFrom{"AMiddlePart", 1078, 3000, 66614, true},
                                           // More than the kernel copies in one go, and not a multiple of a page.
                                           CopyFrom{"ALargeFile", 1, 3'000'001, 3'000'002, true},
                                           CopyFrom{"NothingAtTheEnd", 100, 0, 100, true},
                                           CopyFrom{"PastTheEnd", 4096, 62519, 66614, false},
                                           CopyFrom{"FromBeyondTheEnd", 70000, 10, 66614, false}),
                         testing::RowName());

// A file rewritten only where it begins: whether its destination exists, whether something was written first, how
// long the new front is, and how much of a source of what length is asked for.
struct FrontCopy {
    const char *name;
    bool destinationExists;
    bool writtenBefore;
    std::size_t frontLength;
    std::size_t size;
    std::size_t sourceLength;
    std::error_code error;  // Empty when the copy works.
};

class ReplacementFrontCopy : public ::testing::TestWithParam<FrontCopy> {};

// The result is the new front and then the source after it, however the bytes got there; a failure leaves the
// destination as it was and nothing beside it.
TEST_P(ReplacementFrontCopy, HoldsTheNewFrontAndThenTheSource)
{
    const FrontCopy &row = GetParam();
    testing::TempDir folder;
    const testing::Bytes source = Numbered(row.sourceLength);
    testing::WriteBytes(folder / "source.bmp", source);
    if (row.destinationExists)
        testing::WriteText(folder / "out.bmp", "old");
    testing::Bytes front(row.frontLength, 0xA5);
    std::FILE *file = std::fopen((folder / "source.bmp").string().c_str(), "rb");
    ASSERT_NE(file, nullptr);

    testing::Bytes expected;
    {
        ReplacementFile out(folder / "out.bmp");
        if (row.writtenBefore) {
            ASSERT_TRUE(out.Write(std::string_view("head")));
            expected = {'h', 'e', 'a', 'd'};
        }
        const bool copied = out.WriteWithFront(front, file, row.size);
        EXPECT_EQ(copied, !row.error);
        EXPECT_EQ(out.Error(), row.error);
        EXPECT_EQ(out.Commit(), !row.error);
    }
    std::fclose(file);
    const std::vector<std::string> left = Entries(folder.path());
    if (row.error) {
        EXPECT_EQ(left, (row.destinationExists ? std::vector<std::string>{"out.bmp", "source.bmp"}
                                               : std::vector<std::string>{"source.bmp"}));
        if (row.destinationExists) {
            EXPECT_EQ(testing::ReadText(folder / "out.bmp"), "old");
        }
        return;
    }
    EXPECT_EQ(left, (std::vector<std::string>{"out.bmp", "source.bmp"}));
    expected.insert(expected.end(), front.begin(), front.end());
    expected.insert(expected.end(), source.begin() + static_cast<std::ptrdiff_t>(row.frontLength),
                    source.begin() + static_cast<std::ptrdiff_t>(row.size));
    EXPECT_EQ(testing::ReadBytes(folder / "out.bmp"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    FrontCopies, ReplacementFrontCopy,
    ::testing::Values(FrontCopy{"ANewTexture", false, false, 4096, 66614, 66614, {}},
                      FrontCopy{"ATextureReplaced", true, false, 4096, 66614, 66614, {}},
                      // After other bytes the front can only follow them.
                      FrontCopy{"AfterOtherBytes", false, true, 4096, 66614, 66614, {}},
                      FrontCopy{"PartOfALongerSource", false, false, 1078, 5000, 66614, {}},
                      FrontCopy{"AFrontThatIsAll", true, false, 1078, 1078, 1078, {}},
                      FrontCopy{"ASourceCutShort", false, false, 4096, 66614, 60000, SourceEndedError()},
                      FrontCopy{"ASourceCutShortReplacing", true, false, 4096, 66614, 60000, SourceEndedError()},
                      FrontCopy{"AFrontLongerThanTheFile", false, false, 4096, 1000, 66614,
                                std::make_error_code(std::errc::invalid_argument)}),
    testing::RowName());

// What stands at a destination that takes only a free name: before the replacement starts, and put there while it
// writes, by the names' kinds.
enum class Put { Nothing, File, LinkLeadingNowhere };

struct FreeName {
    const char *name;
    Put before;
    Put meanwhile;
    // The failure of Commit, or of the start already; none when the new file took the name.
    bool refused;
};

class ReplacementFreeName : public ::testing::TestWithParam<FreeName> {};

// Accepts::Nothing never replaces anything, neither what stood there at the start nor what came since: Commit fails
// with file_exists, leaves what stands there as it is, and leaves nothing else beside it.
TEST_P(ReplacementFreeName, NeverTakesTheNameOfAnythingStandingThere)
{
    const FreeName &row = GetParam();
    testing::TempDir folder;
    const fs::path destination = folder / "010203w1.bmp";
    const auto put = [&](Put what) {
        std::error_code error;
        if (what == Put::File)
            testing::WriteText(destination, "the user's");
        else if (what == Put::LinkLeadingNowhere)
            fs::create_symlink(folder / "nowhere", destination, error);
        return !error;
    };
    if (!put(row.before))
        GTEST_SKIP() << "this system makes no symbolic links here";
    ReplacementFile out(destination, 0666, ReplacementFile::Accepts::Nothing);
    out.Write(std::string_view("new"));
    if (!put(row.meanwhile))
        GTEST_SKIP() << "this system makes no symbolic links here";
    EXPECT_EQ(out.Commit(), !row.refused);
    if (row.refused) {
        EXPECT_EQ(out.Error(), std::errc::file_exists) << out.Error().message();
        const Put standing = row.before != Put::Nothing ? row.before : row.meanwhile;
        if (standing == Put::File) {
            EXPECT_EQ(testing::ReadText(destination), "the user's");
        } else {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(destination)));
        }
    } else {
        EXPECT_EQ(testing::ReadText(destination), "new");
    }
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"010203w1.bmp"});
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReplacementFreeName,
    ::testing::Values(FreeName{"AFreeName", Put::Nothing, Put::Nothing, false},
                      FreeName{"AFileThere", Put::File, Put::Nothing, true},
                      FreeName{"ALinkLeadingNowhereThere", Put::LinkLeadingNowhere, Put::Nothing, true},
                      FreeName{"AFileMadeWhileItWrites", Put::Nothing, Put::File, true},
                      FreeName{"ALinkMadeWhileItWrites", Put::Nothing, Put::LinkLeadingNowhere, true}),
    testing::RowName());

// AllButReadOnly writes over a file its owner may write, never over one protected, whatever the user may do.
TEST(ReplacementAllButReadOnly, NeverReplacesAReadOnlyFile)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        testing::TempDir folder;
        const fs::path destination = folder / "010203w1.bmp";
        testing::WriteText(destination, "the user's");
        if (readOnly)
            fs::permissions(destination, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        ReplacementFile out(destination, 0666, ReplacementFile::Accepts::AllButReadOnly);
        out.Write(std::string_view("new"));
        EXPECT_EQ(out.Commit(), !readOnly);
        EXPECT_EQ(out.Error(), readOnly ? ReadOnlyError() : std::error_code());
        EXPECT_EQ(testing::ReadText(destination), readOnly ? "the user's" : "new");
        EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"010203w1.bmp"});
    }
}

#ifndef _WIN32

// Between two filesystems the kernel may refuse to copy; the bytes then go through this process.
TEST(ReplacementCopyAcross, FilesystemsCopiesAllTheSame)
{
    testing::TempDir folder;
    const fs::path memory = "/dev/shm";
    struct stat here {};
    struct stat there {};
    if (stat(folder.path().c_str(), &here) != 0 || stat(memory.c_str(), &there) != 0 || here.st_dev == there.st_dev ||
        access(memory.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second filesystem to write to";
    const testing::Bytes source = Numbered(300'000);
    testing::WriteBytes(folder / "source.bmp", source);
    std::FILE *file = std::fopen((folder / "source.bmp").string().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const fs::path destination = memory / ("hoarvale-copy-" + std::to_string(getpid()) + ".bmp");
    {
        ReplacementFile out(destination);
        EXPECT_TRUE(out.WriteFrom(file, 0, source.size()) && out.Commit()) << out.Error().message();
    }
    std::fclose(file);
    EXPECT_EQ(testing::ReadBytes(destination), source);
    fs::remove(destination);
}

struct FileMode {
    const char *name;
    std::optional<mode_t> existing;
    unsigned newFileMode;
    mode_t expected;
};

class ReplacementMode : public ::testing::TestWithParam<FileMode> {};

// A new file gets the mode asked for less the umask; a replaced one keeps its own, whichever way it was written.
TEST_P(ReplacementMode, IsTheAskedOrTheKeptOne)
{
    const FileMode &row = GetParam();
    testing::TempDir folder;
    const fs::path destination = folder / "settings.reg";
    if (row.existing) {
        testing::WriteText(destination, "old");
        ASSERT_EQ(chmod(destination.c_str(), *row.existing), 0);
    }
    const mode_t previous = umask(022);
    const std::error_code error = ReplaceFileContents(destination, "new", Durability::Buffered, row.newFileMode);
    umask(previous);
    ASSERT_FALSE(error) << error.message();
    struct stat status {};
    ASSERT_EQ(stat(destination.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacementMode,
                         ::testing::Values(FileMode{"NewPrivateFile", std::nullopt, 0600, 0600},
                                           FileMode{"NewFileLessTheUmask", std::nullopt, 0666, 0644},
                                           FileMode{"ExistingFileKeepsItsMode", 0640, 0600, 0640}),
                         testing::RowName());

// Whether this folder's filesystem has files without a name, which the kernel removes with their last handle.
bool HasUnnamedFiles(const fs::path &folder)
{
    const int file = open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    close(file);
    return true;
}

#ifndef _WIN32
// A file its caller has kept elsewhere is taken away and the new one linked in its place, with its permissions, even
// those the umask would take from a new file; the kept file is the old one, and nothing else is left in the folder.
TEST(ReplacementAfterKeeping, TakesThePlaceOfTheFileKept)
{
    for (const unsigned mode : {0640u, 0666u}) {
        SCOPED_TRACE(mode);
        testing::TempDir folder;
        const fs::path destination = folder / "010101w1.bmp";
        testing::WriteText(destination, "old");
        ASSERT_EQ(chmod(destination.c_str(), mode), 0);
        fs::create_directories(folder / "kept");
        fs::create_hard_link(destination, folder / "kept" / "010101w1.bmp");
        {
            ReplacementFile out(destination, 0666, ReplacementFile::Accepts::FilesOnly,
                                ReplacementFile::Replacing::AfterKeeping);
            ASSERT_TRUE(out.Write(std::string_view("new"))) << out.Error().message();
            ASSERT_TRUE(out.ReplacesAFile());
            EXPECT_TRUE(out.Commit()) << out.Error().message();
        }
        EXPECT_EQ(testing::ReadText(destination), "new");
        EXPECT_EQ(testing::ReadText(folder / "kept" / "010101w1.bmp"), "old");
        struct stat status {};
        ASSERT_EQ(stat(destination.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, mode);
        EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"010101w1.bmp", "kept"}));
    }
}
#endif

// A writer killed before it commits a new file leaves nothing at all behind, not even a temporary file for a later
// writer to clean.
TEST(ReplacementFileKilled, LeavesNothingOfANewFile)
{
    testing::TempDir folder;
    if (!HasUnnamedFiles(folder.path()))
        GTEST_SKIP() << "this filesystem names every file; the next writer removes what a killed one left";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ReplacementFile file(folder / "out.bmp");
        const bool written = !file.Error() && file.Write(std::string_view("half of it"));
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{});
}

#endif

}  // namespace
}  // namespace hoarvale::platform
