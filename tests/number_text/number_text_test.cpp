/*
 * Pins down the conversions between a double and its text, NumberToText and TextToNumber, with
 * tables of exact results. A last test repeats one conversion each way under a locale with a
 * decimal comma. That test changes the numeric locale of the whole process, so it saves the old
 * one and puts it back before it checks the results.
 */
#include "number_text/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/named_rows.h"
#include "support/processes.h"
#include "support/temp_folder.h"

namespace hoarvale::number_text {
namespace {

using testing::PrintTo;

struct FormatCase {
    const char *name;
    double value;
    const char *text;
};

class NumberToTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberToTextTest, WritesGeneralFormWithFifteenSignificantDigits)
{
    EXPECT_EQ(NumberToText(GetParam().value), GetParam().text);
}

// Fifteen digits hide binary noise: 0.1 + 0.2 is stored as about 0.30000000000000004 and is
// written as "0.3". 1e15 needs sixteen digits and so takes an exponent. Small numbers stay plain
// down to 0.00001, further than printf's %g, which would write 0.00005 as "5e-05"; 0.000009 takes
// an exponent.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberToTextTest,
    ::testing::Values(FormatCase{"zero", 0.0, "0"}, FormatCase{"whole", 105.0, "105"},
                      FormatCase{"negative_whole_without_grouping", -1000.0, "-1000"},
                      FormatCase{"fraction_with_point", 254.5, "254.5"},
                      FormatCase{"trailing_zeros_dropped", 2.50, "2.5"},
                      FormatCase{"rounded_to_fifteen_digits", 1.0 / 3.0, "0.333333333333333"},
                      FormatCase{"binary_noise_hidden", 0.1 + 0.2, "0.3"},
                      FormatCase{"fifteen_digit_whole", 123456789012345.0, "123456789012345"},
                      FormatCase{"sixteen_digits_take_an_exponent", 1e15, "1e+15"},
                      FormatCase{"negative_zero_without_sign", -0.0, "0"},
                      FormatCase{"ten_thousandth_plain", 0.0001, "0.0001"},
                      FormatCase{"small_fraction_plain", 0.00005, "0.00005"},
                      FormatCase{"negative_small_fraction_plain", -0.000015, "-0.000015"},
                      FormatCase{"small_fraction_to_fifteen_digits", 1.0 / 30000.0, "0.0000333333333333333"},
                      FormatCase{"hundred_thousandth_plain", 0.00001, "0.00001"},
                      FormatCase{"rounding_up_to_the_plain_range", 0.0000099999999999999999, "0.00001"},
                      FormatCase{"below_a_hundred_thousandth_takes_an_exponent", 0.000009, "9e-06"},
                      FormatCase{"tiny_negative_takes_an_exponent", -2.5e-300, "-2.5e-300"}),
    testing::RowName());

struct ParseCase {
    const char *name;
    const char *text;
    double value;
};

class TextToNumberTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TextToNumberTest, TakesTheLongestLeadingDecimalNumeral)
{
    EXPECT_EQ(TextToNumber(GetParam().text), GetParam().value);
}

// An exponent counts if a digit follows it, so "1e" gives 1 and "4e-x" gives 4. "0x10" stops after
// its first 0, and "inf" gives 0, where strtod would read 16 and infinity. Overflow is judged on
// the whole numeral: "0.00001e400" is 1e395 and too large, while "123456e-500" is still too small
// and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextToNumberTest,
    ::testing::Values(
        ParseCase{"empty", "", 0.0}, ParseCase{"whole", "105", 105.0},
        ParseCase{"leading_white_space_skipped", " \t\n 12", 12.0},
        ParseCase{"trailing_letters_ignored", "12abc", 12.0}, ParseCase{"no_numeral", "abc", 0.0},
        ParseCase{"sign_alone", "-", 0.0}, ParseCase{"point_alone", ".", 0.0},
        ParseCase{"negative_fraction", "-3.5", -3.5}, ParseCase{"plus_sign", "+7", 7.0},
        ParseCase{"leading_point", ".5", 0.5}, ParseCase{"trailing_point", "5.", 5.0},
        ParseCase{"second_point_ends_it", "1.2.3", 1.2}, ParseCase{"comma_is_no_decimal_point", "1,5", 1.0},
        ParseCase{"exponent", "2E-2", 0.02}, ParseCase{"exponent_with_plus", "1e+3", 1000.0},
        ParseCase{"e_without_digits_left_out", "1e", 1.0}, ParseCase{"signed_e_without_digits_left_out", "4e-x", 4.0},
        ParseCase{"hex_is_not_decimal", "0x10", 0.0}, ParseCase{"infinity_word_is_not_a_numeral", "inf", 0.0},
        ParseCase{"too_large", "1e999", HUGE_VAL}, ParseCase{"too_large_negative", "-1e999", -HUGE_VAL},
        ParseCase{"too_large_by_digits", "0.00001e400", HUGE_VAL}, ParseCase{"too_small", "1e-999", 0.0},
        ParseCase{"too_small_despite_digits", "123456e-500", 0.0}),
    testing::RowName());

// Makes a locale with a decimal comma available, from the system's locale sources when it is not installed.
bool UseDecimalCommaLocale(const hoarvale::testing::TempDir &dir)
{
#ifdef _WIN32
    (void)dir;
    // A failed setlocale returns null and changes nothing, so the second name can be tried after
    // the first.
    return std::setlocale(LC_NUMERIC, "German_Germany.1252") != nullptr ||
           std::setlocale(LC_NUMERIC, "de-DE") != nullptr;
#else
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr)
        return true;
    // The locale is compiled into a folder inside dir that bears its own name, since that name is
    // looked up below LOCPATH.
    const auto built = hoarvale::testing::RunProcess("/usr/bin/localedef",
                                                     {"-i", "de_DE", "-f", "UTF-8", (dir / "de_DE.UTF-8").string()});
    if (built.exitCode != 0)
        return false;
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    // LOCPATH is needed just while the locale is loaded. After a success the locale stays in force
    // once the variable is gone.
    const bool found = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    return found;
#endif
}

// A user's locale with a decimal comma must not change the field's numbers, in either direction.
TEST(NumberTextLocale, IgnoresTheUsersNumericLocale)
{
    // Copied into a string at once, because a later setlocale call may overwrite the text the
    // returned pointer leads to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // Declared in the test and not in the helper, so the folder with a freshly built locale
    // outlasts both conversions.
    const hoarvale::testing::TempDir dir;
    if (!UseDecimalCommaLocale(dir))
        GTEST_SKIP() << "no locale with a decimal comma can be had";
    // Without a comma really in force, the conversions below would pass and prove nothing.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");

    // A conversion that followed the locale would stop at the point and give 1, and would write
    // "0,25" on the way back.
    const double parsed = TextToNumber("1.5");
    const std::string written = NumberToText(0.25);
    // The locale is restored before the checks, so a failed one cannot leave the comma behind for
    // later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_EQ(parsed, 1.5);
    EXPECT_EQ(written, "0.25");
}

}  // namespace
}  // namespace hoarvale::number_text
