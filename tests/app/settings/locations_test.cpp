/*
 * Tests how the program finds its own folder and the list file in it, and how it finds the host's
 * texture folder from a path in the machine-wide hive. The host test is driven by a table whose
 * rows give the hive's text and the folders and beep count expected from it. Each row's hive is
 * written into isolated folders before the lookup, and a counting handler stands in for the beep
 * meanwhile.
 */
#include <gtest/gtest.h>

#include "app/settings/locations.h"
#include "hive_test_files.h"
#include "platform/core/beep.h"
#include "platform/core/registry_types.h"

namespace hoarvale::app {
namespace {

TEST(ProgramLocations, AreTheExecutablesFolderAndTheListInIt)
{
    const ProgramLocations running = ResolveProgramLocations();
    // The expected folder ends in its delimiter, since the list's name is appended to it with
    // nothing between.
    const std::string folder = testing::BuildPath(TEST_PROGRAM_FOLDER).string();
#ifdef _WIN32
    // Windows keeps the letter case a file was asked for by, which may differ from the build's spelling.
    EXPECT_TRUE(platform::SameName(running.programFolder, folder)) << running.programFolder;
    EXPECT_TRUE(platform::SameName(running.listFilePath, folder + "Kestrune.txt")) << running.listFilePath;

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

// One row of the lookup test. A row that expects failure has both folders empty and one beep; a
// row that finds the host expects none.
struct HostCase {
    std::string description;
    std::string machineHive;  // Empty: no machine hive at all.
    std::string hostFolder;
    std::string textureFolder;
    int beeps = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostCase; without it a failing row would be printed as raw bytes.
void PrintTo(const HostCase &host, std::ostream *out)
{
    *out << host.description;
}

// The closing line break lets a row append its value line directly.
constexpr char kHostSection[] = "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Combat Flight Simulator\\1.00]\n";

class HostLookUp : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostLookUp, FindsTheTextureFolderOrBeepsOnce)
{
    testing::IsolatedUserFolders folders;
    // With no file written the lookup meets a missing hive, a different case from a hive that
    // lacks the key.
    if (!GetParam().machineHive.empty())
        testing::WriteHive(testing::MachineHivePath(folders), GetParam().machineHive);
    // The same key in the user's hive must not count: the host is looked up machine-wide.
    testing::WriteHive(testing::UserHivePath(folders),
                       "[HKEY_CURRENT_USER\\Software\\Microsoft\\Microsoft Games\\Combat Flight Simulator\\1.00]\n"
                       "\"path\"=\"/home/wrong\"\n");
    int beeps = 0;
    // The handler refers to the local counter, so the previous one has to be put back before this
    // test returns.
    const platform::BeepHandler previous = platform::SetBeepHandler([&] { ++beeps; });
    const HostLocations host = FindHostTextureFolder();
    platform::SetBeepHandler(previous);

    EXPECT_EQ(host.hostFolder, GetParam().hostFolder);
    EXPECT_EQ(host.textureFolder, GetParam().textureFolder);
    EXPECT_EQ(beeps, GetParam().beeps);
}

// Backslashes in a path value are escaped for C++ and again for the hive: four in the source are
// two in the file and one in the path read. The delimiter before Texture is added even after an
// existing one, so /opt/CFS/ gives /opt/CFS//Texture. Descriptions become test names, so they must
// be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostLookUp,
    ::testing::Values(
#ifdef _WIN32
        HostCase{"Found", std::string(kHostSection) + "\"path\"=\"D:\\\\CFS\"\n", "D:\\CFS", "D:\\CFS\\Texture", 0},
        HostCase{"TrailingDelimiterStays", std::string(kHostSection) + "\"path\"=\"D:\\\\CFS\\\\\"\n", "D:\\CFS\\",
                 "D:\\CFS\\\\Texture", 0},
        HostCase{"OtherLetterCase",
                 "[hkey_local_machine\\SOFTWARE\\MICROSOFT\\microsoft games\\COMBAT flight SIMULATOR\\1.00]\n"
                 "\"PATH\"=\"D:\\\\CFS\"\n",
                 "D:\\CFS", "D:\\CFS\\Texture", 0},
        HostCase{"ExpandTextTakenLiterally", std::string(kHostSection) + "\"path\"=hex(2):24,48,2f,43,00",
                 "$H/C", "$H/C\\Texture", 0},
#else
        HostCase{"Found", std::string(kHostSection) + "\"path\"=\"/opt/CFS\"\n", "/opt/CFS", "/opt/CFS/Texture", 0},
        HostCase{"TrailingDelimiterStays", std::string(kHostSection) + "\"path\"=\"/opt/CFS/\"\n", "/opt/CFS/",
                 "/opt/CFS//Texture", 0},
        HostCase{"OtherLetterCase",
                 "[hkey_local_machine\\SOFTWARE\\MICROSOFT\\microsoft games\\COMBAT flight SIMULATOR\\1.00]\n"
                 "\"PATH\"=\"/opt/CFS\"\n",
                 "/opt/CFS", "/opt/CFS/Texture", 0},
        HostCase{"ExpandTextTakenLiterally", std::string(kHostSection) + "\"path\"=hex(2):24,48,2f,43,00",
                 "$H/C", "$H/C/Texture", 0},
        HostCase{"DamagedHive", std::string(kHostSection) + "\"path\"=\"/opt/CFS\n", "", "", 1},
#endif
        HostCase{"NoMachineHive", "", "", "", 1},
        HostCase{"NoHostKey", "[HKEY_LOCAL_MACHINE\\Software\\Microsoft]\n", "", "", 1},
        HostCase{"NoPathValue", std::string(kHostSection) + "\"Other\"=\"/opt/CFS\"\n", "", "", 1},
        HostCase{"EmptyPath", std::string(kHostSection) + "\"path\"=\"\"\n", "", "", 1},
        HostCase{"PathIsANumber", std::string(kHostSection) + "\"path\"=dword:00000001\n", "", "", 1}),
    [](const auto &info) { return info.param.description; });

}  // namespace
}  // namespace hoarvale::app
