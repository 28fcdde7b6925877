/*
 * Runs the name tool on a list and checks that usable lines print the name with its w1 and f1
 * forms, while a name too short is reported on the error stream without failing the run.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace hoarvale {
namespace {

TEST(SeasonNames, PrintsEachListedNameWithItsSeasonNames)
{
    testing::TempDir dir;
    testing::WriteText(dir / "list.txt", "010101s1.bmp\n\n020304s1.bmp trailing words\r\nshort\n");
    const auto result = testing::RunProcess(testing::BuildPath(SEASON_NAMES), {(dir / "list.txt").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "010101s1.bmp 010101w1.bmp 010101f1.bmp\n020304s1.bmp 020304w1.bmp 020304f1.bmp\n");
    EXPECT_NE(result.err.find("'short'"), std::string::npos) << "a name too short is refused: " << result.err;
}

}  // namespace
}  // namespace hoarvale
