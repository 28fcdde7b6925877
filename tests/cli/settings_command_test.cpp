/*
 * Runs the settings command against hive files written into isolated user folders, and checks its
 * report, its messages and its exit status. The tests of reading share one order: write the
 * stores, take a snapshot of the folders, run the command, compare the text, take the snapshot
 * again. The first snapshot has to follow the setup, or the test's own files would count as
 * changes. Runs go through RunInProcess, save where standard output must be a real device or a
 * stream that has already failed. The status is 0 for a report, even beside a warning about an
 * unreadable store, 1 for a failure and 2 for wrong usage.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "platform/base/paths.h"
#include "support/build_paths.h"
#include "support/hive_test_files.h"
#include "support/isolated_user_folders.h"
#include "support/named_rows.h"
#include "support/native_paths.h"
#include "support/processes.h"
#include "support/test_files.h"
#include "support/wine_test_prefix.h"

namespace hoarvale {
namespace {

using testing::kHostKeyLine;
using testing::kSectionLine;
using testing::kStoreKeyLine;
using testing::PrintTo;
using testing::RunInProcess;

// How a backslash is printed: escaped, except where it is the path delimiter.
const std::string kPrintedBackslash = platform::PathDelim == '\\' ? "\\" : "\\\\";
// What the host's install folder is followed by to name its texture folder.
#ifdef _WIN32
constexpr char kTexture[] = "\\Texture";
#else
// Carries its own delimiter and is appended whatever the host path ends in, so a stored
// "/opt/CFS/" is expected to give "/opt/CFS//Texture", not a tidied path.
constexpr char kTexture[] = "/Texture";
#endif

// The folder the work files are kept in, found independently of the program.
std::string WorkFolder(const testing::IsolatedUserFolders &folders)
{
#ifdef _WIN32
    // The delimiter is added by hand because callers append "tempw.bmp" and "tempf.bmp" directly
    // to the result.
    return (folders.LocalAppData() / "Hoarvale").string() + "\\";
#else
    return (folders.RuntimeDir() / "hoarvale").string() + "/";
#endif
}

// One case: the hives to write, then the four values the report must show for them. The expected
// values are text, not numbers, because they are compared as printed.
struct HandWritten {
    std::string name;
    std::string machineHive;  // Empty: no such file.
    std::string userHive;     // Empty: no such file.
    std::string host;
    // As printed, so a backslash in it is written with kPrintedBackslash. A Texture stored by the
    // user comes before the folder derived from the host.
    std::string texture;
    std::string winter;
    std::string fall;
};

class SettingsCommand : public ::testing::TestWithParam<HandWritten> {
protected:
    // GoogleTest builds a new fixture object for each parameter, so the hives of one case cannot
    // reach the next.
    testing::IsolatedUserFolders folders_;
};

// Compares the whole output, not parts of it, so the order of the nine lines is fixed too: a
// setting that is added, renamed or moved has to be changed here as well.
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
    // The command runs inside the test program, so the folder it reports is that of the test
    // program. The path must end in a delimiter, as "Kestrune.txt" is joined straight onto it.
    const std::string programFolder = testing::BuildPath(testing::build::kTestProgramFolder).string();
    const std::string workFolder = WorkFolder(folders_);
    EXPECT_EQ(result.out, "program=" + programFolder + "\n" + "list=" + programFolder + "Kestrune.txt\n" + "host=" +
                              hives.host + "\n" + "texture=" + hives.texture + "\n" + "winter=" + hives.winter + "\n" +
                              "fall=" + hives.fall + "\n" + "destination=" + programFolder + "\n" +
                              "work-winter=" + workFolder + "tempw.bmp\n" + "work-fall=" + workFolder + "tempf.bmp\n");
    EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
}

// Numbers out of range are held at the limit: Winter 300 becomes 255, Fall -1005 becomes -1000 and
// Fall 300 becomes 25. Text that is no number gives the default, 70 or 12. Leading spaces are
// accepted, as "  $ff" gives 255, but a trailing one is not, as "80 " gives 70. Names of keys and
// values match in any letter case, and the Winter under the other key is ignored. A host path
// stored as a number counts as no host and is not an error.
INSTANTIATE_TEST_SUITE_P(
    HandWrittenHives, SettingsCommand,
    ::testing::Values(
        HandWritten{"NoHives", "", "", "", "", "70", "12"},
        HandWritten{"HostOnly", std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS\"\n", "", "/opt/CFS",
                    "/opt/CFS" + std::string(kTexture), "70", "12"},
        HandWritten{"HostWithTrailingDelimiter", std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS/\"\n", "",
                    "/opt/CFS/", "/opt/CFS/" + std::string(kTexture), "70", "12"},
        HandWritten{"HostAsNumber", std::string(kHostKeyLine) + "\"path\"=dword:00000001\n", "", "", "", "70", "12"},
        HandWritten{"StoreKeyWithoutSection", "", std::string(kStoreKeyLine), "", "", "70", "12"},
        HandWritten{"PlainTexts", std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS\"\n",
                    std::string(kSectionLine) + "\"Texture\"=\"/home/pilot/my \\\"tex\\\\\"\n\"Winter\"=\"90\"\n"
                                                "\"Fall\"=\"-5\"\n",
                    "/opt/CFS", "/home/pilot/my \"tex" + kPrintedBackslash, "90", "-5"},
        HandWritten{"ZeroByteTextureBeatsTheHost", std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS\"\n",
                    std::string(kSectionLine) + "\"Texture\"=\"\"\n", "/opt/CFS", "", "70", "12"},
        HandWritten{"HexForms", std::string(kHostKeyLine) + "\"PATH\"=hex(1):2f,6f,70,74,00,2f,78\n",
                    std::string(kSectionLine) + "\"Texture\"=hex(2):25,54,25\n\"Winter\"=hex(1):30,78,35,30\n"
                                                "\"Fall\"=hex(1):\\\n  24,31,30,00,39\n",
                    "/opt", "%T%", "80", "16"},
        HandWritten{"NumbersHeldWithinTheWindowsFields", "",
                    std::string(kSectionLine) + "\"Winter\"=\"300\"\n\"Fall\"=\"-1005\"\n", "", "", "255", "-1000"},
        HandWritten{"NumbersThatDoNotConvert", "",
                    std::string(kSectionLine) + "\"Winter\"=\"80 \"\n\"Fall\"=\"eighty\"\n", "", "", "70", "12"},
        HandWritten{"OtherLetterCaseAndOtherKeys", "",
                    "[HKEY_CURRENT_USER\\Software\\Other]\n\"Winter\"=\"1\"\n\n"
                    "[hkey_current_user\\SOFTWARE\\BRANNICK\\rimefold]\n\"wInTeR\"=\"  $ff\"\n\"FALL\"=\"300\"\n",
                    "", "", "255", "25"}),
    testing::RowName());

// The prefix's registry names the host in lower case with a drive letter, while the folders on
// disk are "Program Files", "CFS" and "TEXTURE". The report must give the real path in the
// spelling found on disk, since a case-sensitive file system would not open the other one.
TEST(SettingsCommandWine, ReportsTheHostInTheWinePrefixAndLeavesThePrefixAlone)
{
    if (!testing::kWinePrefixesHere)
        GTEST_SKIP() << testing::kNoWinePrefixesReason;
    testing::IsolatedUserFolders folders;
    testing::MakeWinePrefix(folders.WinePrefix(),
                            std::string(testing::kWineHostKey64) + "\"path\"=\"c:\\\\program files\\\\cfs\"\n");
    std::filesystem::create_directories(folders.WinePrefix() / "drive_c" / "Program Files" / "CFS" / "TEXTURE");
    const auto before = testing::FolderSnapshot(folders.root());

    const auto result = RunInProcess({"settings"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Only drive_c is resolved through links; the rest is spelled out by hand, so that the test
    // states the letter case it expects.
    const auto host = std::filesystem::canonical(folders.WinePrefix() / "drive_c") / "Program Files" / "CFS";
    // The line break in front makes the match begin at the start of a line, which works because
    // "program=" is the first line and host comes later.
    EXPECT_NE(result.out.find("\nhost=" + host.string() + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\ntexture=" + (host / "TEXTURE").string() + "\n"), std::string::npos) << result.out;
    EXPECT_EQ(testing::FolderSnapshot(folders.root()), before);
}

// Values in the settings section, and the message of the failure they cause.
struct StoredOfAnotherType {
    const char *name;
    std::string values;
    std::string message;
};

class SettingsCommandValueType : public ::testing::TestWithParam<StoredOfAnotherType> {};

// Winter, Fall or Texture stored with a type other than text ends the command with status 1, where
// text that does not convert only gives the default. Standard output must stay empty, so a script
// never receives half a report.
TEST_P(SettingsCommandValueType, IsNamedAndNothingIsWritten)
{
    testing::IsolatedUserFolders folders;
    testing::WriteHive(testing::UserHivePath(folders), std::string(kSectionLine) + GetParam().values);
    const auto before = testing::FolderSnapshot(folders.root());
    const auto result = RunInProcess({"settings"});
    EXPECT_EQ(result.exitCode, 1);
    // The key's backslashes go through the same escaping as paths: doubled where "/" is the path
    // delimiter, single on Windows.
    const std::string key = "Software" + kPrintedBackslash + "Brannick" + kPrintedBackslash + "Rimefold";
    EXPECT_EQ(result.err,
              "hoarvale: " + testing::UserStoreName(folders) + ", key " + key + ": " + GetParam().message + "\n")
        << "the store and the key that hold the value come first";
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(testing::FolderSnapshot(folders.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsCommandValueType,
                         ::testing::Values(StoredOfAnotherType{"WinterAsDword", "\"Winter\"=dword:00000046\n",
                                                               "Invalid data type for 'Winter'"},
                                           StoredOfAnotherType{"FallAsBinary", "\"Fall\"=hex:31\n",
                                                               "Invalid data type for 'Fall'"},
                                           StoredOfAnotherType{"TextureAsTextList", "\"Texture\"=hex(7):2f,00,00\n",
                                                               "Invalid data type for 'Texture'"}),
                         testing::RowName());

// A raw line break in Texture would put a false "winter=1" line before the true "winter=80", and a
// script reading line by line could take the wrong one.
TEST(SettingsCommandOutput, EachSettingStaysOneLineWithItsControlCharactersEscaped)
{
    testing::IsolatedUserFolders folders;
    // "/a", a line break, "winter=1", an escape sequence, a backslash, a C1 control and an "å".
    testing::WriteHive(testing::UserHivePath(folders),
                       std::string(kSectionLine) + "\"Texture\"=hex(1):2f,61,0a,77,69,6e,74,65,72,3d,31,1b,5b,33,31,6d,"
                                                   "5c,c2,9b,c3,a5\n\"Winter\"=\"80\"\n");
    testing::WriteHive(testing::MachineHivePath(folders),
                       std::string(kHostKeyLine) + "\"path\"=hex(1):2f,6f,70,74,e2,80,ae,e2,80,a8,0d,09,7f,ff\n");
    const auto result = RunInProcess({"settings"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
#ifdef _WIN32
    // The registry keeps text in UTF-16, where a byte that is not UTF-8 becomes U+FFFD, a character like any other.
    const std::string notUtf8 = "\xEF\xBF\xBD";
#else
    // Four printed characters, a backslash and "xff", not the byte itself.
    const std::string notUtf8 = "\\xff";
#endif
    // A direction override and a line separator are escaped as the bytes they are.
    EXPECT_NE(result.out.find("\nhost=/opt\\xe2\\x80\\xae\\xe2\\x80\\xa8\\r\\t\\x7f" + notUtf8 + "\n"),
              std::string::npos)
        << result.out;
    // The match runs on into "winter=80", which proves that the whole texture value stayed on one
    // line. The accented letter passes unchanged, while the C1 control, also valid UTF-8, is
    // escaped byte by byte.
    EXPECT_NE(
        result.out.find("\ntexture=/a\\nwinter=1\\x1b[31m" + kPrintedBackslash + "\\xc2\\x9b\xC3\xA5\nwinter=80\n"),
        std::string::npos)
        << result.out;
}

// Files that exist but read as empty are named, with the reason, before the defaults are printed; none of them is
// moved aside or changed.
struct UnreadStore {
    std::string name;
    // Either the text to write or one of the two markers, kFifo and kDevZero, which ask for a
    // special file instead.
    std::string file;     // The user's hive as it is on disk; see the kinds below.
    std::string warning;  // After the file's quoted path; empty for none.
    // The default that is reported when the hive cannot be used; a case whose hive is read gives
    // its own value.
    std::string winter = "70";
};

// A marker compared with the file field by content; it is never written to disk.
constexpr char kFifo[] = "(fifo)";
constexpr char kDevZero[] = "(link to /dev/zero)";

class SettingsCommandStores : public ::testing::TestWithParam<UnreadStore> {
protected:
    testing::IsolatedUserFolders folders_;
};

// An unreadable user hive is a warning and not a failure: the status stays 0 and the machine hive
// still supplies the host, so the texture is "/opt/CFS/Texture" in every case. Opening a fifo
// without a writer would block and /dev/zero has no end, so a command that read either one as a
// file would hang here.
TEST_P(SettingsCommandStores, SayWhyAStoreReadsAsEmpty)
{
    if (!testing::kHiveFilesHere)
        GTEST_SKIP() << "the stores are hive files only where the registry is not real; Windows' registry is never "
                        "unreadable as a whole";
    testing::WriteHive(testing::MachineHivePath(folders_), std::string(kHostKeyLine) + "\"path\"=\"/opt/CFS\"\n");
    const std::filesystem::path hive = testing::UserHivePath(folders_);
    // create_symlink does not make missing folders, so the hive's folder has to exist first.
    std::filesystem::create_directories(hive.parent_path());
    // ASSERT_TRUE holds an if and else of its own; GoogleTest guards the macro so that the next
    // else still belongs to this if.
    if (GetParam().file == kFifo)
        ASSERT_TRUE(testing::MakeFifo(hive));
    else if (GetParam().file == kDevZero)
        std::filesystem::create_symlink("/dev/zero", hive);
    else
        testing::WriteText(hive, GetParam().file);
    const auto before = testing::FolderSnapshot(folders_.root());

    const auto result = RunInProcess({"settings"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, GetParam().warning.empty() ? ""
                                                     : "hoarvale: warning: cannot read '" + hive.string() + "': " +
                                                           GetParam().warning + "; its settings count as missing\n");
    EXPECT_NE(result.out.find("\ntexture=/opt/CFS/Texture\nwinter=" + GetParam().winter + "\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(testing::FolderSnapshot(folders_.root()), before);
}

// Makes little-endian UTF-16 with its byte order mark: "W" becomes FF FE 57 00. It is right for
// ASCII only, because the high byte is always zero.
std::string Utf16(std::string_view ascii)
{
    std::string out = "\xFF\xFE";
    // The braces append two characters, the zero included; a string literal would end at the zero.
    for (char c : ascii)
        out += {c, '\0'};
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsCommandStores,
    ::testing::Values(UnreadStore{"Damaged", "REGEDIT4\n\n" + std::string(kSectionLine) + "\"Winter\"=\"80\n",
                                  "line 4 is not in the registry export format"},
                      UnreadStore{"Fifo", kFifo, "not a regular file"},
                      UnreadStore{"LinkToDevZero", kDevZero, "not a regular file"},
                      UnreadStore{"EditorExport",
                                  Utf16("Windows Registry Editor Version 5.00\r\n\r\n" + std::string(kSectionLine) +
                                        "\"Winter\"=\"80\"\r\n\"Old\"=-\r\n\r\n") +
                                      std::string("\x1A\0", 2),
                                  "", "80"}),
    testing::RowName());

struct PrintingCommand {
    const char *name;
    std::vector<std::string> words;
};

class SettingsCommandFullOutput : public ::testing::TestWithParam<PrintingCommand> {};

// /dev/full opens normally and refuses each write with "No space left on device". Output this
// short may stay in a buffer until it is flushed, so a command that checks only while printing
// could miss the failure and exit with 0.
TEST_P(SettingsCommandFullOutput, OutputThatCannotBeWrittenFails)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    testing::IsolatedUserFolders folders;
    const auto result = testing::RunProcess(testing::build::kHoarvaleCli, GetParam().words, "/dev/full");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "hoarvale: cannot write the output: No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, SettingsCommandFullOutput,
                         ::testing::Values(PrintingCommand{"Settings", {"settings"}},
                                           PrintingCommand{"Help", {"--help"}},
                                           PrintingCommand{"Version", {"--version"}}),
                         testing::RowName());

TEST(SettingsCommandFailure, OutputThatCannotBeWrittenFailsInProcessToo)
{
    testing::IsolatedUserFolders folders;
    std::ostringstream out;
    std::ostringstream err;
    // A stream with badbit set drops whatever is written to it, so the failure is there before the
    // first line.
    out.setstate(std::ios::badbit);
    season::SnowGenerator snow;
    const std::vector<std::string_view> words{"settings"};
    EXPECT_EQ(cli::RunCommandLine(words, out, err, snow), cli::kExitFailed);
    // No reason follows the message, unlike the run against /dev/full, since no system call failed
    // here.
    EXPECT_EQ(err.str(), "hoarvale: cannot write the output\n");
}

TEST(CommandLine, HelpAndVersionTakeNoArguments)
{
    // The words are copied into std::string because adding one to a literal below would not
    // compile with a plain char pointer.
    for (const std::string word : {"--version", "--help"}) {
        const auto result = RunInProcess({word, "extra"});
        EXPECT_EQ(result.exitCode, 2) << word;
        EXPECT_EQ(result.out, "") << word;
        EXPECT_EQ(result.err, "hoarvale: " + word + " takes no arguments\nTry 'hoarvale --help'.\n");
    }
}

// Status 2 marks a wrong command line, apart from the 1 of a command that ran and failed.
TEST(SettingsCommandFailure, TakesNoArguments)
{
    testing::IsolatedUserFolders folders;
    const auto result = RunInProcess({"settings", "extra"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("settings takes no arguments"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace hoarvale
