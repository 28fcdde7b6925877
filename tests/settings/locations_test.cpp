/*
 * Checks where the program finds its own files and where it finds the host's folders. The
 * program's locations are tested for the running executable and for a fixed path. For the host,
 * each test fills a private set of user folders with registry text, calls LookUpHost and compares
 * both folders it returns. One suite feeds the machine hive, another a Wine prefix, and a last
 * test sets the two against each other. BeepCounter runs alongside the two suites to show that the
 * look-up makes no sound.
 */
#include "settings/locations.h"

#include <gtest/gtest.h>

#include "platform/base/beep.h"
#include "platform/base/sysutils.h"
#include "support/build_paths.h"
#include "support/environment_variables.h"
#include "support/hive_test_files.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/wine_test_prefix.h"

namespace hoarvale::settings {
namespace {

using testing::kHostKeyLine;
using testing::PrintTo;

TEST(ProgramLocations, AreTheExecutablesFolderAndTheListInIt)
{
    const ProgramLocations running = ResolveProgramLocations();
    // The list's path is made below by plain joining, so this text has to end in a path delimiter,
    // as programFolder does.
    const std::string folder = testing::BuildPath(testing::build::kTestProgramFolder).string();
#ifdef _WIN32
    // Windows keeps the letter case a file was asked for by, which may differ from the build's spelling.
    EXPECT_TRUE(platform::SameText(running.programFolder, folder)) << running.programFolder;
    EXPECT_TRUE(platform::SameText(running.listFilePath, folder + "Kestrune.txt")) << running.listFilePath;

    // The test makes no such file: the answer is worked out from the path's text. The folder keeps
    // its last delimiter, so a file name can be appended directly.
    const ProgramLocations plain = LocationsOfExecutable("C:\\Program Files\\Hoarvale\\Kestrune.exe");
    EXPECT_EQ(plain.programFolder, "C:\\Program Files\\Hoarvale\\");
    EXPECT_EQ(plain.listFilePath, "C:\\Program Files\\Hoarvale\\Kestrune.txt");
#else
    EXPECT_EQ(running.programFolder, folder);
    EXPECT_EQ(running.listFilePath, folder + "Kestrune.txt");

    const ProgramLocations plain = LocationsOfExecutable("/opt/hoarvale/Kestrune");
    EXPECT_EQ(plain.programFolder, "/opt/hoarvale/");
    EXPECT_EQ(plain.listFilePath, "/opt/hoarvale/Kestrune.txt");
#endif
}

// Counts the beeps while it lives.
class BeepCounter {
public:
    // The handler keeps a pointer to this object, so the counter must stay where it is and outlive
    // the handler's installation. The handler it displaces is kept for the destructor.
    BeepCounter() : previous_(platform::SetBeepHandler([this] { ++count_; })) {}
    // Puts back what was installed before. Nested counters must therefore end in reverse order, as
    // local variables do.
    ~BeepCounter() { platform::SetBeepHandler(previous_); }
    // A copy would put the old handler back a second time, while the installed one would still
    // count into the original.
    BeepCounter(const BeepCounter &) = delete;
    BeepCounter &operator=(const BeepCounter &) = delete;

    int Count() const { return count_; }

private:
    // Declared before previous_, whose initialiser installs the handler: members are set up in
    // this order, so the count is zero before a beep can reach it.
    int count_ = 0;
    platform::BeepHandler previous_;
};

struct HostCase {
    std::string name;
    std::string machineHive;  // Empty: no machine hive at all.
    std::string hostFolder;
    std::string textureFolder;
};

// These rows make no Wine prefix, so the machine hive is the only place given to them that could
// name a host.
class HostLookUp : public ::testing::TestWithParam<HostCase> {};

// The look-up only answers: telling the user that no host was found is its caller's part.
TEST_P(HostLookUp, FindsTheTextureFolderSilently)
{
    testing::IsolatedUserFolders folders;
    // Without a file the look-up meets a missing hive, which is a different case from a hive that
    // lacks the key (NoHostKey).
    if (!GetParam().machineHive.empty())
        testing::WriteHive(testing::MachineHivePath(folders), GetParam().machineHive);
    // The same key in the user's hive must not count: the host is looked up machine-wide.
    testing::WriteHive(testing::UserHivePath(folders),
                       "[HKEY_CURRENT_USER\\Software\\Microsoft\\Microsoft Games\\Combat Flight Simulator\\1.00]\n"
                       "\"path\"=\"/home/wrong\"\n");
    // Counting starts after the preparation, so only a beep from the look-up itself can fail the
    // test.
    const BeepCounter beeps;
    const HostLocations host = LookUpHost();

    EXPECT_EQ(host.hostFolder, GetParam().hostFolder);
    EXPECT_EQ(host.textureFolder, GetParam().textureFolder);
    EXPECT_EQ(beeps.Count(), 0);
}

// The stored path comes back unchanged, and the texture folder is that path, a delimiter and
// "Texture": "/opt/CFS/" gives "/opt/CFS//Texture", with both slashes. A path in hex(2), the
// expandable text type, is not expanded, so "$H" stays. A missing, empty or numeric path gives two
// empty folders, not an exception and not a bare "/Texture". Key and value names match in any
// letter case.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostLookUp,
    ::testing::Values(
#ifdef _WIN32
        HostCase{"Found", std::string(kHostKeyLine) + "\"path\"=\"D:\\\\CFS\"\n", "D:\\CFS", "D:\\CFS\\Texture"},
        HostCase{"TrailingDelimiterStays", std::string(kHostKeyLine) + "\"path\"=\"D:\\\\CFS\\\\\"\n", "D:\\CFS\\",
                 "D:\\CFS\\\\Texture"},
        HostCase{"OtherLetterCase",
                 "[hkey_local_machine\\SOFTWARE\\MICROSOFT\\microsoft games\\COMBAT flight SIMULATOR\\1.00]\n"
                 "\"PATH\"=\"D:\\\\CFS\"\n",
                 "D:\\CFS", "D:\\CFS\\Texture"},
        HostCase{"ExpandTextTakenLiterally", std::string(kHostKeyLine) + "\"path\"=hex(2):24,48,2f,43,00", "$H/C",
                 "$H/C\\Texture"},
#else
        HostCase{"Found", std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS\"\n", "/opt/CFS", "/opt/CFS/Texture"},
        HostCase{"TrailingDelimiterStays", std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS/\"\n", "/opt/CFS/",
                 "/opt/CFS//Texture"},
        HostCase{"OtherLetterCase",
                 "[hkey_local_machine\\SOFTWARE\\MICROSOFT\\microsoft games\\COMBAT flight SIMULATOR\\1.00]\n"
                 "\"PATH\"=\"/opt/CFS\"\n",
                 "/opt/CFS", "/opt/CFS/Texture"},
        HostCase{"ExpandTextTakenLiterally", std::string(kHostKeyLine) + "\"path\"=hex(2):24,48,2f,43,00", "$H/C",
                 "$H/C/Texture"},
        HostCase{"DamagedHive", std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS\n", "", ""},
#endif
        HostCase{"NoMachineHive", "", "", ""},
        HostCase{"NoHostKey", "[HKEY_LOCAL_MACHINE\\Software\\Microsoft]\n", "", ""},
        HostCase{"NoPathValue", std::string(kHostKeyLine) + "\"Other\"=\"/opt/CFS\"\n", "", ""},
        HostCase{"EmptyPath", std::string(kHostKeyLine) + "\"path\"=\"\"\n", "", ""},
        HostCase{"PathIsANumber", std::string(kHostKeyLine) + "\"path\"=dword:00000001\n", "", ""}),
    testing::RowName());

// The last three paths are relative to drive_c, because the prefix's place is known only once the
// test runs.
struct WineHostCase {
    std::string name;
    testing::WinePrefixLayout layout;
    std::string systemReg;
    std::string folderOnDisk;   // Made below drive_c.
    std::string hostFolder;     // Below drive_c; empty: not found.
    std::string textureFolder;  // Below drive_c.
};

// The path must come with its backslashes already doubled for the registry file. The literal
// "C:\\\\CFS" is C:\\CFS in the file and C:\CFS once read.
std::string HostPathLine(std::string_view windowsPath)
{
    return "\"path\"=\"" + std::string(windowsPath) + "\"\n";
}

// The same installation as a 32-bit and as a 64-bit prefix records it: only the key line differs.
const std::string kInstalled32 = std::string(testing::kWineHostKey32) + HostPathLine("C:\\\\Program Files\\\\CFS");
const std::string kInstalled64 = std::string(testing::kWineHostKey64) + HostPathLine("C:\\\\Program Files\\\\CFS");

class HostInWinePrefix : public ::testing::TestWithParam<WineHostCase> {};

TEST_P(HostInWinePrefix, IsFoundWhereTheDiskHasIt)
{
    if (!testing::kWinePrefixesHere)
        GTEST_SKIP() << testing::kNoWinePrefixesReason;
    testing::IsolatedUserFolders folders;
    const WineHostCase &wine = GetParam();
    testing::MakeWinePrefix(folders.WinePrefix(), wine.systemReg, wine.layout);
    std::filesystem::create_directories(folders.WinePrefix() / "drive_c" / wine.folderOnDisk);
    // The answer is compared as text, so links in the path to the test's folder are resolved
    // first. canonical fails for a path that does not exist, hence its place after the folders are
    // made.
    const std::filesystem::path drive = std::filesystem::canonical(folders.WinePrefix() / "drive_c");
    const BeepCounter beeps;

    const HostLocations host = LookUpHost();

    // Not found needs its own branch: joining an empty path to drive would give drive with a slash
    // at its end, not empty text.
    if (wine.hostFolder.empty()) {
        EXPECT_EQ(host.hostFolder, "");
        EXPECT_EQ(host.textureFolder, "");
    } else {
        EXPECT_EQ(host.hostFolder, (drive / wine.hostFolder).string());
        EXPECT_EQ(host.textureFolder, (drive / wine.textureFolder).string());
    }
    EXPECT_EQ(beeps.Count(), 0);
}

// The answer is spelled as on the disk, not as in the registry: "C:\PROGRAM FILES\cfs" with a
// folder TEXTURE in it gives "Program Files/CFS/TEXTURE". The host folder itself must exist, so
// FolderNotOnDisk finds nothing, while a missing texture folder is still answered, as "Texture".
// The drive letter is followed through its link in either letter case; without a link for it, no
// host is found even when the folder is in drive_c.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, HostInWinePrefix,
    ::testing::Values(
        WineHostCase{"ThirtyTwoBit",
                     {.arch = "win32"},
                     kInstalled32,
                     "Program Files/CFS/Texture",
                     "Program Files/CFS",
                     "Program Files/CFS/Texture"},
        WineHostCase{"SixtyFourBit",
                     {},
                     kInstalled64,
                     "Program Files/CFS/Texture",
                     "Program Files/CFS",
                     "Program Files/CFS/Texture"},
        WineHostCase{"UpperCaseDriveLink",
                     {.driveLink = "C:"},
                     std::string(testing::kWineHostKey64) + HostPathLine("c:\\\\Program Files\\\\CFS"),
                     "Program Files/CFS/Texture",
                     "Program Files/CFS",
                     "Program Files/CFS/Texture"},
        WineHostCase{"CaseDiffersFromTheDisk",
                     {},
                     std::string(testing::kWineHostKey64) + HostPathLine("C:\\\\PROGRAM FILES\\\\cfs"),
                     "Program Files/CFS/TEXTURE",
                     "Program Files/CFS",
                     "Program Files/CFS/TEXTURE"},
        WineHostCase{"NoTextureFolderYet",
                     {},
                     kInstalled64,
                     "Program Files/CFS",
                     "Program Files/CFS",
                     "Program Files/CFS/Texture"},
        WineHostCase{"MissingDosdevices", {.driveLink = ""}, kInstalled64, "Program Files/CFS/Texture", "", ""},
        WineHostCase{"FolderNotOnDisk", {}, kInstalled64, "Program Files/Other", "", ""},
        WineHostCase{
            "DriveWithoutLink", {}, std::string(testing::kWineHostKey64) + HostPathLine("D:\\\\CFS"), "CFS", "", ""},
        WineHostCase{"DamagedFile",
                     {},
                     std::string(testing::kWineHostKey64) + "\"path\"=\"C:\\\\Program Files\\\\CFS\n\x00\xff[",
                     "Program Files/CFS/Texture",
                     "",
                     ""},
        WineHostCase{"NoHostKey", {}, "[Software\\\\Microsoft] 1\n", "Program Files/CFS/Texture", "", ""}),
    testing::RowName());

TEST(HostLookUpOrder, MachineHiveFirstThenWinePrefixElseDotWine)
{
    if (!testing::kWinePrefixesHere)
        GTEST_SKIP() << testing::kNoWinePrefixesReason;
    testing::IsolatedUserFolders folders;
    // Both sources name an existing or plausible host from here on, with different folders, so the
    // answer tells which one was used.
    testing::MakeWinePrefix(folders.WinePrefix(), kInstalled64);
    std::filesystem::create_directories(folders.WinePrefix() / "drive_c" / "Program Files" / "CFS");
    testing::WriteHive(testing::MachineHivePath(folders), std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS\"\n");
    EXPECT_EQ(LookUpHost().hostFolder, "/opt/CFS");

    // With the machine hive gone, the same look-up falls through to the prefix. Nothing is
    // remembered from the call before.
    std::filesystem::remove(testing::MachineHivePath(folders));
    EXPECT_EQ(LookUpHost().hostFolder,
              (std::filesystem::canonical(folders.WinePrefix() / "drive_c") / "Program Files" / "CFS").string());

    // Without WINEPREFIX the prefix is ~/.wine, and the one above is no longer looked at.
    testing::RemoveVariable("WINEPREFIX");
    // The first prefix is still complete on the disk, so an empty answer proves that it is no
    // longer consulted.
    EXPECT_EQ(LookUpHost().hostFolder, "");
    // This one is 32-bit, so the fallback is seen to work for that layout as well.
    testing::MakeWinePrefix(folders.Home() / ".wine", kInstalled32, {.arch = "win32"});
    std::filesystem::create_directories(folders.Home() / ".wine" / "drive_c" / "Program Files" / "CFS");
    EXPECT_EQ(LookUpHost().hostFolder,
              (std::filesystem::canonical(folders.Home() / ".wine" / "drive_c") / "Program Files" / "CFS").string());
}

}  // namespace
}  // namespace hoarvale::settings
