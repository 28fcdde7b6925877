/*
 * Checks the parser for Wine's registry text, from single value lines to whole files, on strings
 * in memory. Helpers put a valid header before a test body, parse it and copy one value out, so a
 * row gives just the lines it is about. The tests expect a good value to be read exactly, a
 * damaged line to be skipped with the rest kept, and a text without the right first line to be
 * refused whole. The look-up of chosen keys is also held against the full parse.
 */
#include "wine/wine_registry.h"

#include <string>

#include <gtest/gtest.h>

#include "support/named_rows.h"

namespace hoarvale::wine {
namespace {

using namespace platform;

using namespace std::literals;
using testing::PrintTo;

// The length comes from the view, so a NUL survives if the caller uses the s suffix. Without it
// the four bytes 2a 00 00 00 would shrink to one.
RegistryValue Value(RegistryValueType type, std::string_view bytes)
{
    return RegistryValue{type, RegistryBytes(bytes.begin(), bytes.end())};
}

const KeyPath kTestKey{"Software", "Maker", "Tool"};
constexpr std::string_view kHeader = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
constexpr std::string_view kTestKeyLine = "[Software\\\\Maker\\\\Tool] 1700000000\n#time=1d9f0c0a1b2c3d4\n";

// Gives std::nullopt alike for a failed parse, a missing key and a missing value, so a test that
// expects nothing must first assert that the parse succeeded.
std::optional<RegistryValue> ValueIn(const std::optional<Hive> &registry, const KeyPath &path, std::string_view name)
{
    const HiveKey *key = registry ? registry->FindKey(path) : nullptr;
    const RegistryValue *value = key == nullptr ? nullptr : FindValue(*key, name);
    return value == nullptr ? std::nullopt : std::optional<RegistryValue>(*value);
}

std::optional<Hive> ParseBody(std::string_view body)
{
    return ParseWineRegistry(std::string(kHeader) + std::string(body));
}

struct WineValueForm {
    std::string name;
    std::string line;
    // The name without its escapes; empty stands for the default value, written @ in the file.
    std::string valueName;
    // Text is held as UTF-8 even if the file has it as UTF-16 in hex(1) or hex(2): e9,00 becomes
    // C3 A9, and a closing 00,00 stays as one NUL. A dword is held lowest byte first.
    RegistryValue expected;
};

class WineValueForms : public ::testing::TestWithParam<WineValueForm> {};

TEST_P(WineValueForms, ReadAsTheRegistryHoldsThem)
{
    const auto registry = ParseBody(std::string(kTestKeyLine) + GetParam().line + "\n");
    ASSERT_TRUE(registry);
    EXPECT_EQ(ValueIn(registry, kTestKey, GetParam().valueName), GetParam().expected);
}

// \x takes up to four hex digits: \x00e9 uses all four, while \x41z stops at z and gives A. The
// pair d83d de00 joins to 0x10000 + 0x3d * 0x400 + 0x200 = U+1F600; a lone half becomes U+FFFD.
// Five bytes of the invalid UTF-8 are replaced one by one: FF, C3 and all of ED A0 80. Some
// expected strings are split because C++ would read the next letter as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Lines, WineValueForms,
    ::testing::Values(
        WineValueForm{"Text", R"("path"="C:\\Program Files\\CFS")", "path",
                      Value(kRegString, "C:\\Program Files\\CFS")},
        WineValueForm{"EscapedQuotes", R"("v"="say \"hi\"")", "v", Value(kRegString, "say \"hi\"")},
        WineValueForm{"CEscapes", R"("v"="a\nb\tc\rd\ae\bf\eg\fh\vi")", "v",
                      Value(kRegString, "a\nb\tc\rd\ae\bf\x1bg\fh\vi")},
        WineValueForm{"HexEscapeUpToFourDigits", R"("v"="caf\x00e9\x41z")", "v",
                      Value(kRegString, "caf\xC3\xA9"
                                        "Az")},
        WineValueForm{"HexEscapeWithoutDigitIsAnX", R"("v"="\xz")", "v", Value(kRegString, "xz")},
        WineValueForm{"SurrogatePair", R"("v"="\xd83d\xde00")", "v", Value(kRegString, "\xF0\x9F\x98\x80")},
        WineValueForm{"LoneSurrogate", R"("v"="\xd800a\xdc00")", "v",
                      Value(kRegString, "\xEF\xBF\xBD"
                                        "a\xEF\xBF\xBD")},
        WineValueForm{"OctalEscapesAndNul", R"("v"="\101\0B")", "v", Value(kRegString, "A\0B"s)},
        WineValueForm{"OtherEscapedCharacterStandsForItself", R"("v"="\]\q")", "v", Value(kRegString, "]q")},
        WineValueForm{"Utf8", "\"v\"=\"\xC3\x86r\xC3\xB8\"", "v", Value(kRegString, "\xC3\x86r\xC3\xB8")},
        WineValueForm{"InvalidUtf8", "\"v\"=\"a\xFF\xC3(\xED\xA0\x80\"", "v",
                      Value(kRegString, "a\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")},
        WineValueForm{"ExpandText", R"("v"=str(2):"%ProgramFiles%\\CFS")", "v",
                      Value(kRegExpandString, "%ProgramFiles%\\CFS")},
        WineValueForm{"Dword", R"("v"=dword:0000002a)", "v", Value(kRegDword, "\x2a\0\0\0"s)},
        WineValueForm{"Binary", R"("v"=hex:01,ff,00)", "v", Value(kRegBinary, "\x01\xff\0"s)},
        WineValueForm{"EmptyBinary", R"("v"=hex:)", "v", Value(kRegBinary, "")},
        WineValueForm{"Utf16TextAsHex", R"("v"=hex(2):43,00,3a,00,5c,00,e9,00,00,00)", "v",
                      Value(kRegExpandString, "C:\\\xC3\xA9\0"s)},
        WineValueForm{"Utf16OddByteDropped", R"("v"=hex(1):41,00,42)", "v", Value(kRegString, "A")},
        WineValueForm{"OtherTypeByteForByte", R"("v"=hex(b):01,02,03,04,05,06,07,08)", "v",
                      Value(11, "\x01\x02\x03\x04\x05\x06\x07\x08")},
        WineValueForm{"HexContinuesOnNextLines", "\"v\"=hex:01,02,\\\n  03,\\\n  04", "v",
                      Value(kRegBinary, "\x01\x02\x03\x04")},
        WineValueForm{"DefaultValue", R"(@="x")", "", Value(kRegString, "x")},
        WineValueForm{"EscapedName", R"("a\"b\\c"="x")", "a\"b\\c", Value(kRegString, "x")},
        WineValueForm{"LaterValueOfTheSameNameWins", "\"v\"=\"old\"\n\"V\"=\"new\"", "v", Value(kRegString, "new")},
        WineValueForm{"CrLfLineEnds", "\"v\"=hex:01,\\\r\n  02\r", "v", Value(kRegBinary, "\x01\x02")}),
    testing::RowName());

// Wine skips a line it cannot read and goes on; the value after it must still be there.
struct DamagedLine {
    std::string name;
    std::string line;
};

class WineDamagedLines : public ::testing::TestWithParam<DamagedLine> {};

TEST_P(WineDamagedLines, AreSkipped)
{
    const auto registry = ParseBody(std::string(kTestKeyLine) + GetParam().line + "\n\"after\"=\"ok\"\n");
    ASSERT_TRUE(registry);
    EXPECT_EQ(ValueIn(registry, kTestKey, "after"), Value(kRegString, "ok"));
    // The value is dropped whole: a part read before the damage, such as abc or the byte 01, must
    // not remain.
    EXPECT_EQ(ValueIn(registry, kTestKey, "v"), std::nullopt);
}

// In the backslash row the closing quote is escaped, so the text has no end. A dword of nine
// digits is refused, not cut to 32 bits, and a gap between two commas is not taken as zero.
INSTANTIATE_TEST_SUITE_P(
    Lines, WineDamagedLines,
    ::testing::Values(DamagedLine{"UnterminatedText", R"("v"="abc)"},
                      DamagedLine{"TextEndsInBackslash", R"("v"="abc\)"}, DamagedLine{"JunkAfterText", R"("v"="abc"x)"},
                      DamagedLine{"UnterminatedName", R"("v=)"}, DamagedLine{"NoEqualsSign", R"("v" "x")"},
                      DamagedLine{"BadDword", R"("v"=dword:zz)"}, DamagedLine{"LongDword", R"("v"=dword:123456789)"},
                      DamagedLine{"BadHexByte", R"("v"=hex:01,0g)"}, DamagedLine{"EmptyHexByte", R"("v"=hex:01,,02)"},
                      DamagedLine{"UnclosedType", "\"v\"=hex(2:01"},
                      DamagedLine{"TextTypeWithoutColon", "\"v\"=str(2)\"x\""},
                      DamagedLine{"UnknownForm", R"("v"=word:1)"}),
    testing::RowName());

TEST(WineRegistryKeys, AreReadWithTheirEscapesAndMergedAsWineMergesThem)
{
    // early comes before any key and has nowhere to go. lost follows a key line without its
    // closing bracket and must not land in a key opened earlier.
    const auto registry = ParseBody("\"early\"=\"before any key\"\n"
                                    "[Software\\\\Maker\\\\A\\]b\\x00e9] 1700000000\n\"v\"=\"escaped\"\n"
                                    "[Software\\\\Maker\\\\Tool]\n\"one\"=\"1\"\n"
                                    "[Software\\\\Other] 1\n\"x\"=\"y\"\n"
                                    "[SOFTWARE\\\\MAKER\\\\TOOL] 1700000001\n\"two\"=\"2\"\n"
                                    "[Software\\\\Broken\n\"lost\"=\"after a damaged key line\"\n"
                                    "  [Software\\\\Indented] 2\n\"i\"=\"1\"\n"
                                    "#link\nsomething Wine would not know\n");
    ASSERT_TRUE(registry);
    EXPECT_EQ(ValueIn(registry, {"Software", "Maker", "A]b\xC3\xA9"}, "v"), Value(kRegString, "escaped"));
    EXPECT_EQ(ValueIn(registry, kTestKey, "one"), Value(kRegString, "1"));
    EXPECT_EQ(ValueIn(registry, kTestKey, "two"), Value(kRegString, "2"));
    EXPECT_EQ(ValueIn(registry, {"Software", "Indented"}, "i"), Value(kRegString, "1"));
    // Compares pointers: both spellings must lead to the very same key.
    EXPECT_EQ(registry->FindKey({"SOFTWARE", "maker", "tOOL"}), registry->FindKey(kTestKey)) << "in any letter case";
    EXPECT_EQ(registry->FindKey({"Software", "Maker"}), nullptr) << "a key above a listed one is not listed itself";
    // Of six key lines the broken one is dropped and the two for Maker\Tool become one key, which
    // leaves four.
    ASSERT_EQ(registry->Keys().size(), 4u);
    for (const HiveKey &key : registry->Keys()) {
        EXPECT_EQ(FindValue(key, "early"), nullptr);
        EXPECT_EQ(FindValue(key, "lost"), nullptr);
    }
}

TEST(WineRegistryKeys, FilterKeepsOnlyTheChosenKeys)
{
    // The filter gets the path already split: Software\Other has two parts and is left out,
    // Software\Maker\Tool has three and stays.
    const auto registry = ParseWineRegistry(
        std::string(kHeader) + "[Software\\\\Other]\n\"x\"=\"1\"\n" + std::string(kTestKeyLine) + "\"v\"=\"2\"\n",
        [](const KeyPath &path) { return path.size() == 3; });
    ASSERT_TRUE(registry);
    ASSERT_EQ(registry->Keys().size(), 1u);
    EXPECT_EQ(ValueIn(registry, kTestKey, "v"), Value(kRegString, "2"));
}

// A look-up reads only the key lines and the lines of the keys it looks up, and must find what the whole parse finds:
// here lines that start with a bracket but go on a value's hex data, a key line ending in backslashes and a key listed
// twice.
TEST(WineRegistryKeys, ALookUpFindsWhatTheWholeParseFinds)
{
    // The backslash after 01, joins the Fake line to v, so that line spoils v and opens no key,
    // and after still belongs to Maker\Tool. A comment ending in a backslash joins nothing, so the
    // TOOL line below it is a real key and adds w.
    const std::string text = std::string(kHeader) + std::string(kTestKeyLine) +
                             "\"v\"=hex:01,\\\n[Software\\\\Fake]\n" +
                             "\"after\"=\"kept\"\n[Software\\\\Other\\\\] 1\n\"x\"=hex(2):41,00,\\\n  [\\\n  42,00\n" +
                             "; a comment \\\n[SOFTWARE\\\\MAKER\\\\TOOL]\n\"w\"=\"2\"\n";
    const std::vector<KeyPath> wanted{kTestKey, {"Software", "Other"}, {"Software", "Fake"}};
    const auto looked = ReadWineKeys(text, wanted);
    const auto whole = ParseWineRegistry(text);
    ASSERT_TRUE(looked);
    ASSERT_TRUE(whole);
    EXPECT_EQ(looked->Keys().size(), 2u) << "the bracket inside hex data is no key";
    for (const KeyPath &key : wanted) {
        // Trying all names under all keys also reveals a value filed under the wrong key.
        for (const std::string_view name : {"v", "after", "x", "w"})
            EXPECT_EQ(ValueIn(looked, key, name), ValueIn(whole, key, name)) << name;
    }
    // Both readers could agree and still be wrong, so the main results are checked against fixed
    // values too.
    EXPECT_EQ(ValueIn(looked, kTestKey, "after"), Value(kRegString, "kept"));
    EXPECT_EQ(ValueIn(looked, kTestKey, "w"), Value(kRegString, "2"));
    EXPECT_EQ(ValueIn(looked, kTestKey, "v"), std::nullopt) << "a bracket is no hex byte";
    ASSERT_NE(looked->FindKey({"Software", "Other"}), nullptr);
    // A wrong header makes the look-up fail outright, which differs from a hive in which no key
    // was found.
    EXPECT_FALSE(ReadWineKeys("REGEDIT4\n", wanted));
}

TEST(WineRegistryHeader, IsRequiredOnTheFirstLine)
{
    // The header alone is a complete registry, with no keys in it.
    EXPECT_TRUE(ParseWineRegistry("WINE REGISTRY Version 2\n"));
    EXPECT_TRUE(ParseWineRegistry("WINE REGISTRY Version 2\r\n"));
    // Letter case and version must match, and even a blank line in front is too much.
    for (const std::string_view text : {""sv, "\n"sv, "REGEDIT4\n"sv, "WINE REGISTRY Version 1\n"sv,
                                        "\nWINE REGISTRY Version 2\n"sv, "wine registry version 2\n"sv})
        EXPECT_FALSE(ParseWineRegistry(text)) << text;
}

}  // namespace
}  // namespace hoarvale::wine
