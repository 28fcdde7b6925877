/*
 * Pins the text, number and file name helpers on which stored values and file look-ups depend.
 * Conversions are driven by tables in which a refused text shows up as the default. The comparison
 * tests share one rule, that only ASCII letters fold, and check it for equality, lower case,
 * ordering and look-up in a list of names. Path expectations are split by system where delimiters
 * or letter case differ.
 */
#include "platform/base/sysutils.h"

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/paths.h"
#include "support/named_rows.h"

namespace hoarvale::platform {
namespace {

// No row converts to this number by itself, so seeing it means the text was refused.
constexpr std::int32_t kDefault = 12345;

struct Conversion {
    std::string text;
    std::int32_t expected;
};

// The quotes make leading and trailing blanks visible in a failure.
void PrintTo(const Conversion &conversion, std::ostream *out)
{
    *out << "'" << conversion.text << "'";
}

class StrToIntDefTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(StrToIntDefTest, ConvertsOrGivesTheDefault)
{
    EXPECT_EQ(StrToIntDef(GetParam().text, kDefault), GetParam().expected) << "text '" << GetParam().text << "'";
}

// The two ends of the 32-bit range convert, and one step beyond either gives the default instead
// of wrapping. The last row is too long even for 64 bits, so an overflow in a wider accumulator
// would show as well.
INSTANTIATE_TEST_SUITE_P(Decimal, StrToIntDefTest,
                         ::testing::Values(Conversion{"70", 70}, Conversion{"0", 0}, Conversion{"-5", -5},
                                           Conversion{"+7", 7}, Conversion{"007", 7}, Conversion{"300", 300},
                                           Conversion{"2147483647", INT_MAX}, Conversion{"-2147483648", INT_MIN},
                                           Conversion{"2147483648", kDefault}, Conversion{"-2147483649", kDefault},
                                           Conversion{"99999999999999999999", kDefault}));

// Deliberate: a bare 'x' or 'X' prefix reads as hexadecimal like '$' does, so stored values written that way keep
// reading as they always have.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, StrToIntDefTest,
                         ::testing::Values(Conversion{"0x50", 80}, Conversion{"0X50", 80}, Conversion{"$50", 80},
                                           Conversion{"x1f", 31}, Conversion{"X1F", 31}, Conversion{"$aBc", 2748},
                                           Conversion{"$FFFFFFFF", -1}, Conversion{"0x80000000", INT_MIN},
                                           Conversion{"$000000001", 1}, Conversion{"$100000000", kDefault},
                                           Conversion{"-$10", kDefault}, Conversion{"+0x10", kDefault},
                                           Conversion{"$", kDefault}, Conversion{"0x", kDefault},
                                           Conversion{"0x-5", kDefault}, Conversion{"$5g", kDefault}));

// Only spaces in front are skipped. A tab, a trailing space, or a space after the sign or between
// digits makes the whole text unreadable; there is no partial result such as 7 for "7 0".
INSTANTIATE_TEST_SUITE_P(BlanksAndOtherText, StrToIntDefTest,
                         ::testing::Values(Conversion{"   70", 70}, Conversion{"  $50", 80}, Conversion{"  0x50", 80},
                                           Conversion{"  -5", -5}, Conversion{"80 ", kDefault},
                                           Conversion{"\t70", kDefault}, Conversion{"7 0", kDefault},
                                           Conversion{"- 5", kDefault}, Conversion{"eighty", kDefault},
                                           Conversion{"", kDefault}, Conversion{"   ", kDefault},
                                           Conversion{"-", kDefault}, Conversion{"70.0", kDefault}));

TEST(IntToStr, WritesPlainDecimalDigits)
{
    EXPECT_EQ(IntToStr(70), "70");
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(1234567), "1234567");
    // The lowest value has no positive counterpart in 32 bits, so writing it by negating first
    // would overflow.
    EXPECT_EQ(IntToStr(INT_MIN), "-2147483648");
}

// The delimiter stays with the folder part, so a name can be appended directly. A path without a
// delimiter has an empty folder part, and one that ends in a delimiter is all folder.
TEST(ExtractFilePath, KeepsEverythingUpToTheLastDelimiter)
{
#ifdef _WIN32
    EXPECT_EQ(PathDelim, '\\');
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Program Files\\Hoarvale\\Kestrune.exe", "C:\\Program Files\\Hoarvale\\"},
        {"C:\\Kestrune.exe", "C:\\"},
        {"C:Kestrune.exe", "C:"},  // The drive's colon ends the folder part too.
        {"\\\\server\\share\\Kestrune.exe", "\\\\server\\share\\"},
        {"D:\\CFS\\", "D:\\CFS\\"},
        {"Kestrune.exe", ""},
        {"", ""},
        {"C:/Hoarvale/Kestrune.exe", "C:/Hoarvale/"},  // Windows takes either slash, as every other path rule here.
        {"C:\\Hoarvale/Texture\\010101s1.bmp", "C:\\Hoarvale/Texture\\"},
    };
#else
    EXPECT_EQ(PathDelim, '/');
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/hoarvale/bin/Kestrune", "/opt/hoarvale/bin/"},
        {"/Kestrune", "/"},
        {"/opt/bin/", "/opt/bin/"},
        {"Kestrune", ""},
        {"", ""},
        {"C:\\Kestrune.exe", ""},  // Neither backslash nor colon separates folders here.
    };
#endif
    for (const auto &[path, folder] : cases)
        EXPECT_EQ(ExtractFilePath(path), folder) << path;
}

// The letter case of ASCII letters only: no other byte folds, and the bytes that lie 32 apart but are no letters stay
// apart.
TEST(SameText, FoldsOnlyAsciiLetters)
{
    // '@' is 0x40 and the grave accent 0x60, and the brackets pair with the braces in the same
    // way, so a comparison that merely ignored bit 0x20 would call them equal. The accented pairs
    // differ in that bit too, in their last byte.
    const struct {
        const char *name;
        std::string_view a;
        std::string_view b;
        bool same;
    } cases[] = {
        {"letters in either case", "Kestrune.EXE", "kESTRUNE.exe", true},
        {"other length", "010203s1.bmp", "010203s1.bm", false},
        {"at sign and grave accent", "@", "`", false},
        {"brackets and braces", "[\\]", "{|}", false},
        {"Latin-1 capital and small E acute", "\xC9", "\xE9", false},
        {"UTF-8 capital and small E acute", "\xC3\x89", "\xC3\xA9", false},
        {"equal bytes beyond ASCII", "\xC3\x89", "\xC3\x89", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.name;
    // LowerCase has to keep to the same rule: '@', '[' and the byte 0xC9 pass through unchanged.
    EXPECT_EQ(LowerCase("KESTRUNE.Exe@[\xC9]"), "kestrune.exe@[\xC9]");
}

TEST(ModuleFileName, NamesThisTestProgram)
{
    const std::string name = ModuleFileName();
#ifdef _WIN32
    // The module's file name: a drive, backslashes, and the name in whatever letter case the system keeps.
    ASSERT_GE(name.size(), 3u);
    // The character after the drive letter must be a colon followed by a backslash, which makes
    // the path absolute.
    EXPECT_EQ(name.substr(1, 2), ":\\") << name;
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    // Compared without letter case, because the spelling the system reports need not match the one
    // the program was built with.
    EXPECT_TRUE(SameText(std::filesystem::path(name).filename().string(), "platform_base_tests.exe")) << name;
#else
    EXPECT_EQ(std::filesystem::path(name).filename(), "platform_base_tests");
    EXPECT_TRUE(std::filesystem::path(name).is_absolute());
#endif
}

// Letter case is folded for ASCII letters alone, whatever the locale: bytes of UTF-8 names keep their order.
TEST(LessText, OrdersWithoutRegardToAsciiLetterCase)
{
    // By plain byte order 'a' (0x61) comes after 'B' (0x42), so this holds only if case is folded
    // before comparing.
    EXPECT_TRUE(LessText("apple", "BANANA"));
    EXPECT_FALSE(LessText("BANANA", "apple"));
    // Neither is less than the other, which makes the two equivalent; a sort needs that to hold in
    // both directions.
    EXPECT_FALSE(LessText("Apple", "aPPLE"));
    EXPECT_FALSE(LessText("aPPLE", "Apple"));
    // When one text is the beginning of the other, case aside, the shorter comes first.
    EXPECT_TRUE(LessText("ab", "ABC"));
    // Bytes have to be compared as unsigned: as a signed char, 0xC3 is negative and would come
    // before 'Z'.
    EXPECT_TRUE(LessText("Z", "\xC3\x89")) << "bytes above ASCII come after every letter";
    // The first bytes are equal, so 0x89 against 0xA9 decides.
    EXPECT_TRUE(LessText("\xC3\x89", "\xC3\xA9")) << "and are never folded";
}

struct AnyCaseLookUp {
    const char *name;
    std::vector<std::string> names;
    std::string wanted;
    // Holds the spelling from the list, not the wanted one, and is empty if no name matches.
    std::optional<std::string> found;
};

class FindNameInAnyCaseTest : public ::testing::TestWithParam<AnyCaseLookUp> {};

TEST_P(FindNameInAnyCaseTest, PrefersTheOwnSpellingThenTheFirstInByteOrder)
{
    EXPECT_EQ(FindNameInAnyCase(GetParam().names, GetParam().wanted), GetParam().found);
}

// The order of the list must not matter: the exact spelling wins even when listed last. Without
// one, "A.bmp" beats "a.BMP" although it is listed second, since 'A' is 0x41 and 'a' is 0x61.
INSTANTIATE_TEST_SUITE_P(
    Names, FindNameInAnyCaseTest,
    ::testing::Values(AnyCaseLookUp{"OwnSpelling", {"A.BMP", "a.bmp", "b.bmp"}, "a.bmp", "a.bmp"},
                      AnyCaseLookUp{"OwnSpellingListedLast", {"a.BMP", "A.bmp", "a.bmp"}, "a.bmp", "a.bmp"},
                      AnyCaseLookUp{"FirstOtherCaseInByteOrder", {"a.BMP", "A.bmp", "b.bmp"}, "a.bmp", "A.bmp"},
                      AnyCaseLookUp{"NoneThere", {"b.bmp"}, "a.bmp", std::nullopt},
                      AnyCaseLookUp{"OnlyAsciiFolds", {"\xC3\xA9.bmp"}, "\xC3\x89.bmp", std::nullopt}),
    testing::RowName());

}  // namespace
}  // namespace hoarvale::platform
