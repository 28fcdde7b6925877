// The program as scripts meet it: its exit codes, its messages on standard error, and one snow sequence per process.
// Everything else about the commands is tested in process.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "platform/core/registry_types.h"
#include "texture_file/texture_file.h"
#include "named_rows.h"

namespace hoarvale {
namespace {

using testing::Bytes;
using testing::PrintTo;

testing::ProcessResult RunProcess(const std::vector<std::string> &arguments)
{
    return testing::RunProcess(testing::BuildPath(HOARVALE_CLI), arguments);
}

struct ProcessCase {
    const char *name;
    std::vector<std::string> arguments;  // "@" stands for the test folder.
    int exitCode;
    std::string errStart;  // Standard error starts with this; empty: nothing is written there.
};

class HoarvaleProcess : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(HoarvaleProcess, ExitsWithTheDocumentedCodeAndMessage)
{
    testing::TempDir dir;
    const auto result = RunProcess(testing::InFolder(dir.path(), GetParam().arguments));
    EXPECT_EQ(result.exitCode, GetParam().exitCode);
    if (GetParam().errStart.empty()) {
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out, "");
    } else {
        EXPECT_EQ(result.err.rfind(GetParam().errStart, 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExitCodes, HoarvaleProcess,
    ::testing::Values(ProcessCase{"Version", {"--version"}, 0, ""},
                      ProcessCase{"Help", {"--help"}, 0, ""},
                      ProcessCase{"MissingSource", {"convert", "fall", "12", "@/missing.bmp", "@/out.bmp"}, 1,
                                  "hoarvale: cannot read '"},
                      ProcessCase{"BatchWithoutDestination", {"batch", "fall", "--textures", "@"}, 2,
                                  "hoarvale: batch needs --out DIR"},
                      ProcessCase{"BatchListMissing",
                                  {"batch", "fall", "--textures", "@", "--out", "@", "--list", "@/none.txt", "--winter", "70",
                                   "--fall", "12"},
                                  1,
                                  "hoarvale: cannot read the texture list '"},
                      ProcessCase{"ListNotAFolder", {"list", "@/none"}, 1, "hoarvale: '"},
                      ProcessCase{"NoCommand", {}, 2, "hoarvale: no command given\n"},
                      ProcessCase{"UnknownCommand", {"paint"}, 2, "hoarvale: unknown command 'paint'\n"}),
    testing::RowName());

TEST(HoarvaleProcessSnow, EveryRunStartsTheSequenceAfresh)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "in.bmp", testing::SnowyTexture());
    for (const char *target : {"first.bmp", "second.bmp"}) {
        const auto result =
            RunProcess({"convert", "winter", "105", (dir / "in.bmp").string(), (dir / target).string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bytes out = testing::ReadBytes(dir / target);
        const Bytes expected = testing::FreshWinterEntries();
        ASSERT_GE(out.size(), expected.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected) << target;
    }
}

TEST(HoarvaleProcessSettings, NameTheExecutablesFolder)
{
    testing::IsolatedUserFolders folders;
    const auto result = RunProcess({"settings"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::filesystem::path program = testing::BuildPath(HOARVALE_CLI);
    const std::string folder = (program.parent_path() / "").string();
    const std::string expected = "program=" + folder + "\nlist=" + folder + "Kestrune.txt\n";
#ifdef _WIN32
    // Windows keeps the letter case a file was asked for by, which may differ from the build's spelling.
    EXPECT_TRUE(platform::SameName(result.out.substr(0, expected.size()), expected)) << result.out;
#else
    EXPECT_EQ(result.out.rfind(expected, 0), 0u) << result.out;
#endif
}

}  // namespace
}  // namespace hoarvale
