#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "cli_test_support.h"
#include "texture_file/texture_file.h"

namespace hoarvale {
namespace {

using testing::Bytes;

// The program hands its one generator to every command it runs, so conversions continue one sequence.
TEST(CommandLine, ConversionsOfOneRunContinueOneSnowSequence)
{
    testing::TempDir dir;
    testing::WriteBytes(dir / "in.bmp", testing::SnowyTexture());
    season::SnowGenerator snow;
    season::SnowGenerator expected;
    for (int conversion = 0; conversion < 2; ++conversion) {
        const auto result = testing::RunInProcess(
            {"convert", "winter", "105", (dir / "in.bmp").string(), (dir / "out.bmp").string()}, snow);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bytes out = testing::ReadBytes(dir / "out.bmp");
        for (std::size_t i = 0; i < season::kPaletteEntries; ++i) {
            if (i != 1) {
                ASSERT_EQ(out[season::kHeaderBytes + i * 4], 255 - expected.Draw() % 20) << "conversion " << conversion;
            }
        }
    }
    EXPECT_EQ(snow.State(), expected.State());
}

TEST(CommandLine, LastResortKeepsTheFailureExitCode)
{
    struct Case {
        const char *name;
        std::function<int()> body;
        std::string err;
    };
    const Case cases[] = {
        {"StandardException", [] () -> int { throw std::runtime_error("the disk is on fire"); },
         "hoarvale: the disk is on fire\n"},
        {"OutOfMemory", [] () -> int { throw std::bad_alloc(); }, "hoarvale: std::bad_alloc\n"},
        {"AnythingElse", [] () -> int { throw 42; }, "hoarvale: unexpected error\n"},
    };
    for (const Case &c : cases) {
        std::ostringstream err;
        EXPECT_EQ(cli::RunWithLastResort(c.body, err), cli::kExitFailed) << c.name;
        EXPECT_EQ(err.str(), c.err) << c.name;
    }

    std::ostringstream err;
    EXPECT_EQ(cli::RunWithLastResort([] { return cli::kExitUsage; }, err), cli::kExitUsage) << "no exception";
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace hoarvale
