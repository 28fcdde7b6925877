#include <gtest/gtest.h>

#include <string>

#include "cli_test_support.h"
#include "hive_test_files.h"
#include "wine_test_prefix.h"

namespace hoarvale {
namespace {

using testing::RunInProcess;

constexpr char kHostSection[] =
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Combat Flight Simulator\\1.00]\n";
constexpr char kSection[] = "[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n";

struct HandWritten {
    std::string description;
    std::string machineHive;  // Empty: no such file.
    std::string userHive;     // Empty: no such file.
    std::string host;
    std::string texture;
    std::string winter;
    std::string fall;
};

void PrintTo(const HandWritten &hives, std::ostream *out)
{
    *out << hives.description;
}

class SettingsCommand : public ::testing::TestWithParam<HandWritten> {
protected:
    testing::IsolatedUserFolders folders_;
};

TEST_P(SettingsCommand, ReportsWhatTheHivesHoldAndWritesNothing)
{
    const HandWritten &hives = GetParam();
    if (!hives.machineHive.empty())
        testing::WriteHive(testing::MachineHivePath(folders_), hives.machineHive);
    if (!hives.userHive.empty())
        testing::WriteHive(testing::UserHivePath(folders_), hives.userHive);
    const auto before = testing::FolderSnapshot(folders_.root());

    const auto result = RunInProcess({"settings"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string programFolder = TEST_PROGRAM_FOLDER;
    const std::string workFolder = (folders_.RuntimeDir() / "hoarvale").string();
    EXPECT_EQ(result.out, "program=" + programFolder + "\n" +
                              "list=" + programFolder + "Kestrune.txt\n" +
                              "host=" + hives.host + "\n" +
                              "texture=" + hives.texture + "\n" +
                              "winter=" + hives.winter + "\n" +
                              "fall=" + hives.fall + "\n" +
                              "work-winter=" + workFolder + "/tempw.bmp\n" +
                              "work-fall=" + workFolder + "/tempf.bmp\n");
    EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
}

INSTANTIATE_TEST_SUITE_P(
    HandWrittenHives, SettingsCommand,
    ::testing::Values(
        HandWritten{"NoHives", "", "", "", "", "70", "12"},
        HandWritten{"HostOnly", std::string(kHostSection) + "\"path\"=\"/opt/CFS\"\n", "", "/opt/CFS",
                    "/opt/CFS/Texture", "70", "12"},
        HandWritten{"HostWithTrailingDelimiter", std::string(kHostSection) + "\"path\"=\"/opt/CFS/\"\n", "",
                    "/opt/CFS/", "/opt/CFS//Texture", "70", "12"},
        HandWritten{"HostAsNumber", std::string(kHostSection) + "\"path\"=dword:00000001\n", "", "", "", "70", "12"},
        HandWritten{"StoreKeyWithoutSection", "", "[HKEY_CURRENT_USER\\Software\\Brannick]\n", "", "", "70", "12"},
        HandWritten{"PlainTexts", std::string(kHostSection) + "\"path\"=\"/opt/CFS\"\n",
                    std::string(kSection) + "\"Texture\"=\"/home/pilot/my \\\"tex\\\\\"\n\"Winter\"=\"90\"\n"
                                            "\"Fall\"=\"-5\"\n",
                    "/opt/CFS", "/home/pilot/my \"tex\\", "90", "-5"},
        HandWritten{"ZeroByteTextureBeatsTheHost", std::string(kHostSection) + "\"path\"=\"/opt/CFS\"\n",
                    std::string(kSection) + "\"Texture\"=\"\"\n", "/opt/CFS", "", "70", "12"},
        HandWritten{"HexForms",
                    std::string(kHostSection) + "\"PATH\"=hex(1):2f,6f,70,74,00,2f,78\n",
                    std::string(kSection) + "\"Texture\"=hex(2):25,54,25\n\"Winter\"=hex(1):30,78,35,30\n"
                                            "\"Fall\"=hex(1):\\\n  24,31,30,00,39\n",
                    "/opt", "%T%", "80", "16"},
        HandWritten{"NumbersThatDoNotConvert", "",
                    std::string(kSection) + "\"Winter\"=\"80 \"\n\"Fall\"=\"eighty\"\n", "", "", "70", "12"},
        HandWritten{"OtherLetterCaseAndOtherKeys", "",
                    "[HKEY_CURRENT_USER\\Software\\Other]\n\"Winter\"=\"1\"\n\n"
                    "[hkey_current_user\\SOFTWARE\\BRANNICK\\rimefold]\n\"wInTeR\"=\"  $ff\"\n\"FALL\"=\"300\"\n",
                    "", "", "255", "300"},
        HandWritten{"DamagedUserHive", std::string(kHostSection) + "\"path\"=\"/opt/CFS\"\n",
                    std::string(kSection) + "\"Winter\"=\"90\n", "/opt/CFS", "/opt/CFS/Texture", "70", "12"}),
    [](const auto &info) { return info.param.description; });

TEST(SettingsCommandWine, ReportsTheHostInTheWinePrefixAndLeavesThePrefixAlone)
{
    testing::IsolatedUserFolders folders;
    testing::MakeWinePrefix(folders.WinePrefix(), std::string(testing::kWineHostKey64) +
                                                      "\"path\"=\"c:\\\\program files\\\\cfs\"\n");
    std::filesystem::create_directories(folders.WinePrefix() / "drive_c" / "Program Files" / "CFS" / "TEXTURE");
    const auto before = testing::FolderSnapshot(folders.root());

    const auto result = RunInProcess({"settings"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto host = std::filesystem::canonical(folders.WinePrefix() / "drive_c") / "Program Files" / "CFS";
    EXPECT_NE(result.out.find("\nhost=" + host.string() + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\ntexture=" + (host / "TEXTURE").string() + "\n"), std::string::npos) << result.out;
    EXPECT_EQ(testing::FolderSnapshot(folders.root()), before);
}

TEST(SettingsCommandFailure, NamesAValueOfAnotherTypeAndWritesNothing)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\"Winter\"=dword:00000046\n", "hoarvale: Invalid data type for 'Winter'\n"},
        {"\"Fall\"=hex:31\n", "hoarvale: Invalid data type for 'Fall'\n"},
        {"\"Texture\"=hex(7):2f,00,00\n", "hoarvale: Invalid data type for 'Texture'\n"},
    };
    for (const auto &[values, message] : cases) {
        testing::IsolatedUserFolders folders;
        testing::WriteHive(testing::UserHivePath(folders), std::string(kSection) + values);
        const auto before = testing::FolderSnapshot(folders.root());
        const auto result = RunInProcess({"settings"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, message);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(testing::FolderSnapshot(folders.root()), before);
    }
}

TEST(SettingsCommandFailure, TakesNoArguments)
{
    testing::IsolatedUserFolders folders;
    const auto result = RunInProcess({"settings", "extra"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("settings takes no arguments"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace hoarvale
