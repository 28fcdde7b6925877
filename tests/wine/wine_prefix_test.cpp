/*
 * Checks how Windows paths and registry texts are found in a Wine prefix. The tests go from
 * splitting a path into drive and folders, through following the drive links in dosdevices to a
 * real folder, to reading the host's key from system.reg and choosing the prefix folder. Prefixes
 * are built in temporary folders, while the last test changes the process environment. What cannot
 * be found or read comes back as std::nullopt, and a refused prefix folder as an empty path.
 */
#include "wine/wine_prefix.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "support/wine_test_prefix.h"
#include "wine/windows_path.h"

namespace hoarvale::wine {
namespace {

using namespace platform;

namespace fs = std::filesystem;
using namespace std::literals;
using testing::kWineHostKey32;
using testing::kWineHostKey64;
using testing::PrintTo;

// Starts at Software because the keys in system.reg are relative to the machine root. The same
// path serves 32-bit and 64-bit prefixes, so the reader has to pick the view itself.
const KeyPath kHostKey{"Software", "Microsoft", "Microsoft Games", "Combat Flight Simulator", "1.00"};

struct SplitCase {
    std::string name;
    std::string path;
    std::optional<WindowsPath> expected;
};

class WindowsPathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WindowsPathSplit, TakesDriveAbsolutePathsApart)
{
    EXPECT_EQ(SplitWindowsPath(GetParam().path), GetParam().expected);
}

// In the dots case the first .. takes a off, the second finds nothing left to take, and b and c
// remain. "E:" counts as a root, yet "C:CFS" is refused because it depends on that drive's current
// folder. The s suffix on the last path keeps its NUL; a plain literal would end at C:\a, a path
// that splits normally.
INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsPathSplit,
    ::testing::Values(
        SplitCase{"Plain", "C:\\Program Files\\CFS", WindowsPath{'C', {"Program Files", "CFS"}}},
        SplitCase{"LowerCaseDriveForwardSlashes", "d:/games//cfs/", WindowsPath{'D', {"games", "cfs"}}},
        SplitCase{"DriveRootAlone", "E:", WindowsPath{'E', {}}}, SplitCase{"DriveRoot", "E:\\", WindowsPath{'E', {}}},
        SplitCase{"DotsResolvedNeverAboveTheRoot", "C:\\a\\..\\..\\b\\.\\c", WindowsPath{'C', {"b", "c"}}},
        SplitCase{"Empty", "", std::nullopt}, SplitCase{"Relative", "CFS\\Texture", std::nullopt},
        SplitCase{"RootOfCurrentDrive", "\\CFS", std::nullopt},
        SplitCase{"RelativeToDrivesFolder", "C:CFS", std::nullopt},
        SplitCase{"NetworkPath", "\\\\server\\share\\CFS", std::nullopt},
        SplitCase{"NotALetter", "1:\\CFS", std::nullopt}, SplitCase{"NulInName", "C:\\a\0b"s, std::nullopt}),
    testing::RowName());

// A prefix as Wine makes it, with the host installed under "Program Files\Microsoft Games\CFS".
class WinePathTranslation : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::MakeWinePrefix(prefix_.path(), "");
        // TEXTURE is upper case so that a request for texture shows that the result takes its
        // spelling from the disk.
        fs::create_directories(Drive() / "Program Files" / "Microsoft Games" / "CFS" / "TEXTURE");
        testing::WriteText(Drive() / "Program Files" / "Microsoft Games" / "CFS" / "cfs.exe", "");
    }

    // As the drive link resolves it, in case the temporary folder lies behind a link itself.
    fs::path Drive() const { return fs::canonical(prefix_ / "drive_c"); }
    std::optional<fs::path> Translate(std::string_view windowsPath) const
    {
        return TranslateWindowsPath(prefix_.path(), windowsPath);
    }

    testing::TempDir prefix_;
};

TEST_F(WinePathTranslation, MatchesEachNameOnDiskWithoutRegardToCase)
{
    const fs::path host = Drive() / "Program Files" / "Microsoft Games" / "CFS";
    EXPECT_EQ(Translate("C:\\Program Files\\Microsoft Games\\CFS"), host);
    EXPECT_EQ(Translate("c:\\PROGRAM FILES\\microsoft games\\cfs\\"), host);
    EXPECT_EQ(Translate("C:/program files/Microsoft Games/Cfs/texture"), host / "TEXTURE");
    EXPECT_EQ(Translate("C:\\Program Files\\Microsoft Games\\CFS\\..\\.\\CFS"), host);
    EXPECT_EQ(Translate("C:\\"), Drive());
}

// Needs a file system that tells letter case apart. The folders are made in reverse name order, so
// taking the first one created would fail. Nothing fits cFs exactly; F (0x46) sorts before f
// (0x66), so the order is CFS, Cfs, cfs and CFS wins.
TEST_F(WinePathTranslation, PrefersTheExactSpellingThenTheFirstInNameOrder)
{
    fs::create_directories(Drive() / "Games" / "cfs");
    fs::create_directories(Drive() / "Games" / "Cfs");
    fs::create_directories(Drive() / "Games" / "CFS");
    EXPECT_EQ(Translate("C:\\Games\\Cfs"), Drive() / "Games" / "Cfs");
    EXPECT_EQ(Translate("C:\\Games\\cFs"), Drive() / "Games" / "CFS");
}

TEST_F(WinePathTranslation, CountsWhatCannotBeReachedAsNotFound)
{
    EXPECT_EQ(Translate("C:\\Program Files\\Microsoft Games\\Missing"), std::nullopt);
    EXPECT_EQ(Translate("C:\\Program Files\\Microsoft Games\\CFS\\cfs.exe"), std::nullopt) << "a file, not a folder";
    EXPECT_EQ(Translate("D:\\CFS"), std::nullopt) << "a drive without a link";
    EXPECT_EQ(Translate("CFS"), std::nullopt);
    EXPECT_EQ(TranslateWindowsPath({}, "C:\\"), std::nullopt) << "no prefix";

    // The target is relative to dosdevices, so it means a folder gone directly under the prefix,
    // which does not exist.
    fs::create_directory_symlink("../gone", prefix_ / "dosdevices" / "e:");
    EXPECT_EQ(Translate("E:\\"), std::nullopt) << "a dangling drive link";
    // Deletes the links but not what they point to, so drive_c still holds Program Files and the
    // miss below comes from the lost link alone.
    fs::remove_all(prefix_ / "dosdevices");
    EXPECT_EQ(Translate("C:\\Program Files"), std::nullopt) << "no dosdevices";
}

struct DriveLink {
    const char *name;
    std::string link;
};

class WineDriveLinks : public ::testing::TestWithParam<DriveLink> {};

TEST_P(WineDriveLinks, AreFoundInEitherLetterCase)
{
    testing::TempDir prefix;
    testing::MakeWinePrefix(prefix.path(), "", {.driveLink = GetParam().link});
    fs::create_directories(prefix / "drive_c" / "CFS");
    const fs::path folder = fs::canonical(prefix / "drive_c" / "CFS");
    EXPECT_EQ(TranslateWindowsPath(prefix.path(), "c:\\CFS"), folder);
    EXPECT_EQ(TranslateWindowsPath(prefix.path(), "C:\\CFS"), folder);
}

INSTANTIATE_TEST_SUITE_P(Links, WineDriveLinks,
                         ::testing::Values(DriveLink{"LowerCase", "c:"}, DriveLink{"UpperCase", "C:"}),
                         testing::RowName());

struct MachineTextCase {
    std::string name;
    std::string arch;
    // Lines for system.reg, escaped twice: four backslashes here are two in the file and one in
    // the value.
    std::string body;
    std::optional<std::string> expected;
};

class WineMachineText : public ::testing::TestWithParam<MachineTextCase> {};

TEST_P(WineMachineText, IsReadAsA32BitProgramSeesIt)
{
    testing::TempDir prefix;
    testing::MakeWinePrefix(prefix.path(), GetParam().body, {.arch = GetParam().arch});
    // Kept for comparison, because a look-up must leave the registry file untouched.
    const auto before = testing::ReadBytes(prefix / "system.reg");
    EXPECT_EQ(ReadWineMachineText(prefix.path(), kHostKey, "path"), GetParam().expected);
    EXPECT_EQ(testing::ReadBytes(prefix / "system.reg"), before);
}

// In a win64 prefix the 32-bit view wins even when the other key stands earlier in the file, and
// the other key is used if the text there is empty. The hex(1) row holds the UTF-16 units C, :,
// NUL and x; the text ends at the NUL, giving "C:". A damaged line elsewhere does no harm to path,
// but a damaged path counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WineMachineText,
    ::testing::Values(
        MachineTextCase{"ThirtyTwoBitPrefix", "win32", std::string(kWineHostKey32) + "\"path\"=\"C:\\\\CFS\"\n",
                        "C:\\CFS"},
        MachineTextCase{"SixtyFourBitPrefix", "win64", std::string(kWineHostKey64) + "\"PATH\"=\"C:\\\\CFS\"\n",
                        "C:\\CFS"},
        MachineTextCase{"ThirtyTwoBitViewFirst", "win64",
                        std::string(kWineHostKey32) + "\"path\"=\"C:\\\\Native\"\n" + std::string(kWineHostKey64) +
                            "\"path\"=\"C:\\\\CFS\"\n",
                        "C:\\CFS"},
        MachineTextCase{
            "EmptyThirtyTwoBitViewFallsThrough", "win64",
            std::string(kWineHostKey64) + "\"path\"=\"\"\n" + std::string(kWineHostKey32) + "\"path\"=\"C:\\\\CFS\"\n",
            "C:\\CFS"},
        MachineTextCase{"ExpandTextLiterally", "win32", std::string(kWineHostKey32) + "\"path\"=str(2):\"%X%\"\n",
                        "%X%"},
        MachineTextCase{"Utf16HexText", "win32",
                        std::string(kWineHostKey32) + "\"path\"=hex(1):43,00,3a,00,00,00,78,00\n", "C:"},
        MachineTextCase{"DamagedLineElsewhere", "win32",
                        std::string(kWineHostKey32) + "\"other\"=\"unterminated\n\"path\"=\"C:\\\\CFS\"\n", "C:\\CFS"},
        MachineTextCase{"NotText", "win32", std::string(kWineHostKey32) + "\"path\"=dword:00000001\n", std::nullopt},
        MachineTextCase{"DamagedValue", "win32", std::string(kWineHostKey32) + "\"path\"=\"C:\\\\CFS\n", std::nullopt},
        MachineTextCase{"OtherKey", "win32", "[Software\\\\Microsoft] 1\n\"path\"=\"C:\\\\CFS\"\n", std::nullopt},
        MachineTextCase{"LongerPathIsAnotherKey", "win32",
                        "[Machine\\\\Software\\\\Microsoft\\\\Microsoft Games\\\\Combat Flight Simulator\\\\1.00]\n"
                        "\"path\"=\"C:\\\\CFS\"\n",
                        std::nullopt}),
    testing::RowName());

TEST(WineSystemRegistry, CountsAsMissingWhenItIsNotAPlainFileOfSaneSize)
{
    const std::string body = std::string(kWineHostKey32) + "\"path\"=\"C:\\\\CFS\"\n";
    testing::TempDir prefix;
    testing::MakeWinePrefix(prefix.path(), body);
    // Shows that the body is readable, so the misses further down come from what is done to the
    // file.
    ASSERT_EQ(ReadWineMachineText(prefix.path(), kHostKey, "path"), "C:\\CFS");

    // A file of the largest size allowed is still read; one byte more and it is not. Sparse, so it costs no disk.
    ASSERT_EQ(truncate((prefix / "system.reg").c_str(), static_cast<off_t>(kMaxWineRegistryBytes)), 0);
    // Growing a file with truncate fills it with zero bytes, so the reader has to cope with a long
    // run of NULs after the last value.
    EXPECT_EQ(ReadWineMachineText(prefix.path(), kHostKey, "path"), "C:\\CFS");
    ASSERT_EQ(truncate((prefix / "system.reg").c_str(), static_cast<off_t>(kMaxWineRegistryBytes + 1)), 0);
    EXPECT_EQ(ReadWineMachineText(prefix.path(), kHostKey, "path"), std::nullopt);

    // A FIFO would block a plain open until someone writes to it.
    fs::remove(prefix / "system.reg");
    ASSERT_EQ(mkfifo((prefix / "system.reg").c_str(), 0600), 0);
    EXPECT_EQ(ReadWineMachineText(prefix.path(), kHostKey, "path"), std::nullopt);

    fs::remove(prefix / "system.reg");
    // Left empty, so that the fs::remove below can delete it.
    fs::create_directory(prefix / "system.reg");
    EXPECT_EQ(ReadWineMachineText(prefix.path(), kHostKey, "path"), std::nullopt);

    fs::remove(prefix / "system.reg");
    EXPECT_EQ(ReadWineMachineText(prefix.path(), kHostKey, "path"), std::nullopt);

    // The body is the one read successfully above; the Version 1 header alone makes the file
    // unreadable.
    testing::WriteText(prefix / "system.reg", "WINE REGISTRY Version 1\n" + body);
    EXPECT_EQ(ReadWineMachineText(prefix.path(), kHostKey, "path"), std::nullopt);
}

// The steps change WINEPREFIX for the whole process and run in order. A relative value gives an
// empty path with no fallback to .wine, whereas an empty value counts as unset and does fall back.
TEST(WinePrefixFolder, IsWinePrefixElseDotWineInTheHomeFolder)
{
    testing::IsolatedUserFolders folders;
    EXPECT_EQ(WinePrefixFolder(), folders.WinePrefix());
    setenv("WINEPREFIX", "relative/prefix", 1);
    EXPECT_EQ(WinePrefixFolder(), fs::path()) << "Wine refuses a relative prefix";
    setenv("WINEPREFIX", "", 1);
    EXPECT_EQ(WinePrefixFolder(), folders.Home() / ".wine");
    unsetenv("WINEPREFIX");
    EXPECT_EQ(WinePrefixFolder(), folders.Home() / ".wine");
}

}  // namespace
}  // namespace hoarvale::wine
