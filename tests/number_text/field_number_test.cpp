/*
 * Checks how a double becomes the number a field holds: HeldNumber clamps it to the limits and
 * then rounds it unless decimals are allowed, and MadeWhole does the rounding alone. Results are
 * compared exactly, without a tolerance.
 */
#include "number_text/field_number.h"

#include <cmath>

#include <gtest/gtest.h>

#include "support/named_rows.h"

namespace hoarvale::number_text {
namespace {

using testing::PrintTo;

struct HeldCase {
    const char *name;
    double value;
    FieldLimits limits;
    bool allowDecimal;
    double held;
};

class HeldNumberTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldNumberTest, ClampsThenMakesWhole)
{
    EXPECT_EQ(HeldNumber(GetParam().value, GetParam().limits, GetParam().allowDecimal), GetParam().held);
}

constexpr FieldLimits kWinter{.min = -1000.0, .max = 255.0};

// Halves go towards positive infinity, so 2.5 gives 3 and -2.5 gives -2. Clamping comes first:
// 10.6 passes a max of 10.6 and then rounds to 11, above that limit. In the saturating rows the
// limits are wide enough to let 5e9 through, so it is the rounding that stops at the 32-bit
// bounds.
INSTANTIATE_TEST_SUITE_P(
    Values, HeldNumberTest,
    ::testing::Values(HeldCase{"whole_number_stays", 70.0, kWinter, false, 70.0},
                      HeldCase{"whole_negative_number_stays", -5.0, kWinter, false, -5.0},
                      HeldCase{"lowest_limit_stays", -1000.0, kWinter, false, -1000.0},
                      HeldCase{"below_min_held_at_min", -2000.0, kWinter, false, -1000.0},
                      HeldCase{"above_max_held_at_max", 300.0, kWinter, false, 255.0},
                      HeldCase{"half_rounds_up", 2.5, kWinter, false, 3.0},
                      HeldCase{"below_half_rounds_down", 2.4, kWinter, false, 2.0},
                      HeldCase{"negative_half_rounds_up", -2.5, kWinter, false, -2.0},
                      HeldCase{"negative_fraction_rounds_to_nearest", -2.7, kWinter, false, -3.0},
                      HeldCase{"small_negative_fraction_rounds_down", -0.7, kWinter, false, -1.0},
                      HeldCase{"fractional_limit_passed", 10.6, FieldLimits{.max = 10.6}, false, 11.0},
                      HeldCase{"decimals_kept_when_allowed", 254.5, kWinter, true, 254.5},
                      HeldCase{"beyond_32_bits_saturates", 5e9, FieldLimits{.max = 1e12}, false, 2147483647.0},
                      HeldCase{"far_below_32_bits_saturates", -5e9, FieldLimits{.min = -1e12}, false, -2147483648.0}),
    testing::RowName());

TEST(MadeWhole, NoNumberBecomesZero)
{
    // NaN has no nearest whole number and compares unequal even to itself, so it needs a fixed
    // result.
    EXPECT_EQ(MadeWhole(std::nan("")), 0.0);
}

TEST(MadeWhole, EveryWholeNumberInTheFieldsRangeStaysAsItIs)
{
    // The assertion ends the loop at the first number that changes, instead of reporting up to
    // 2001 failures.
    for (int number = -1000; number <= 1000; ++number)
        ASSERT_EQ(MadeWhole(number), number) << number;
}

}  // namespace
}  // namespace hoarvale::number_text
