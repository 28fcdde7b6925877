/*
 * Checks the text form of a registry hive in both directions and the in-memory hive between them.
 * ParseHive reads a whole file and ParseHiveKey just what one key needs; both give either a hive
 * or the number of the line that failed. FormatHive writes a hive out, and a shared helper reads
 * its output again to show that keys, values, types and order survive. The rest covers how names
 * are compared, how deletions work, the limits on names and depth, and the memory that reading may
 * take.
 */
#include "platform/registry/hive_format.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/hive_test_files.h"
#include "support/named_rows.h"
#include "support/resource_limits.h"

namespace hoarvale::platform {
namespace {

using testing::PrintTo;
using namespace std::literals;

// A plain literal passed here ends at its first NUL. Data with zero bytes is therefore passed as a
// std::string with its length given, such as four bytes for the dword 2a 00 00 00.
RegistryValue Value(RegistryValueType type, std::string_view bytes)
{
    return RegistryValue{type, RegistryBytes(bytes.begin(), bytes.end())};
}

// Names the same key as testing::kSectionLine, and the two must stay in step: the tests write that
// line and then look this path up.
const KeyPath kSection{"HKEY_CURRENT_USER", "Software", "Brannick", "Rimefold"};

// The value a one-key hive with that value line holds, or none when the hive does not parse.
std::optional<RegistryValue> ParsedValue(const std::string &line, std::string_view name)
{
    // The section line brings its own line end, so the value line can follow it directly.
    const auto hive = ParseHive("REGEDIT4\n\n" + std::string(testing::kSectionLine) + line + "\n").hive;
    if (!hive)
        return std::nullopt;
    const HiveKey *key = hive->FindKey(kSection);
    const RegistryValue *value = key == nullptr ? nullptr : FindValue(*key, name);
    // The pointers reach into the local hive, so the value has to be copied out before the
    // function returns. A missing value gives the same empty result as a hive that does not parse.
    return value == nullptr ? std::nullopt : std::optional<RegistryValue>(*value);
}

struct ValueForm {
    std::string name;
    std::string line;
    std::string valueName;
    RegistryValue expected;
};

class HiveValueForms : public ::testing::TestWithParam<ValueForm> {};

TEST_P(HiveValueForms, ParseToTypedBytes)
{
    const auto value = ParsedValue(GetParam().line, GetParam().valueName);
    ASSERT_TRUE(value) << GetParam().line;
    EXPECT_EQ(value->type, GetParam().expected.type);
    EXPECT_EQ(value->data, GetParam().expected.data);
}

// A dword is written as a number but kept as little-endian bytes, so 0000002a becomes 2a 00 00 00.
// The type in brackets is hexadecimal: hex(b) is type 11. Under the REGEDIT4 header hex text has
// one byte per character, so 37,00,38 stays three bytes with a NUL in the middle. Continued lines
// may end in either kind of line end. Value names ignore letter case, so a later "w" replaces "W".
INSTANTIATE_TEST_SUITE_P(
    EveryForm, HiveValueForms,
    ::testing::Values(
        ValueForm{"QuotedText", R"("Texture"="/home/pilot/cfs/Texture")", "Texture",
                  Value(kRegString, "/home/pilot/cfs/Texture")},
        ValueForm{"EscapedText", R"("T"="a\\b \"c\"")", "T", Value(kRegString, "a\\b \"c\"")},
        ValueForm{"EmptyText", R"("T"="")", "T", Value(kRegString, "")},
        ValueForm{"Utf8Text", "\"T\"=\"/home/pilot/v\xC3\xA5r\"", "T", Value(kRegString, "/home/pilot/v\xC3\xA5r")},
        ValueForm{"UnnamedValue", R"(@="x")", "", Value(kRegString, "x")},
        ValueForm{"BlanksAroundEquals", R"("Winter" = "70")", "Winter", Value(kRegString, "70")},
        ValueForm{"HexText", "\"W\"=hex(1):37,00,38", "W",
                  Value(kRegString, std::string("7\0"
                                                "8",
                                                3))},
        ValueForm{"HexTextNoBytes", "\"W\"=hex(1):", "W", Value(kRegString, "")},
        ValueForm{"ExpandText", "\"W\"=hex(2):25,50,25", "W", Value(kRegExpandString, "%P%")},
        ValueForm{"Dword", "\"W\"=dword:0000002a", "W", Value(kRegDword, std::string("\x2a\0\0\0", 4))},
        ValueForm{"DwordUpperCase", "\"W\"=dword:FFFFFFFF", "W", Value(kRegDword, "\xff\xff\xff\xff")},
        ValueForm{"Binary", "\"W\"=hex:de,AD", "W", Value(kRegBinary, "\xde\xad")},
        ValueForm{"OtherType", "\"W\"=hex(7):41,00,00", "W", Value(7, std::string("A\0\0", 3))},
        ValueForm{"TypeInHex", "\"W\"=hex(b):01", "W", Value(11, "\x01")},
        ValueForm{"ContinuedLines", "\"W\"=hex:01,02,\\\n  03,\\\r\n  04", "W", Value(kRegBinary, "\x01\x02\x03\x04")},
        ValueForm{"OtherLetterCase", R"("WINTER"="70")", "winter", Value(kRegString, "70")},
        ValueForm{"LaterLineWins", "\"W\"=\"1\"\n\"w\"=\"2\"", "W", Value(kRegString, "2")}),
    testing::RowName());

TEST(HiveText, ReadsBlankLinesCommentsCarriageReturnsAndAByteOrderMark)
{
    // The second listing of the key adds to the first, so both values end up under one key
    // although a blank line and a new key line separate them.
    const auto hive = ParseHive("\xEF\xBB\xBFREGEDIT4\r\n\r\n; settings\r\n[HKEY_CURRENT_USER\\Software\\Brannick\\"
                                "Rimefold]\r\n\"Fall\"=\"12\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]"
                                "\r\n\"Winter\"=\"70\"\r\n")
                          .hive;
    ASSERT_TRUE(hive);
    // Must stop the test if it fails, since the next lines index the first key.
    ASSERT_EQ(hive->Keys().size(), 1u) << "a key listed twice is one key";
    EXPECT_EQ(*FindValue(hive->Keys()[0], "Fall"), Value(kRegString, "12"));
    EXPECT_EQ(*FindValue(hive->Keys()[0], "Winter"), Value(kRegString, "70"));
    EXPECT_TRUE(ParseHive("").hive) << "an empty file is an empty hive";
}

TEST(HiveText, RefusesAnythingItCannotReadAndNamesTheLine)
{
    const std::pair<std::string, std::size_t> damaged[] = {
        {"[HKEY_CURRENT_USER\\Software]\n", 1},                  // No header.
        {"\n; exported\nREGEDIT5\n", 3},                         // Unknown header.
        {"REGEDIT4\n\"W\"=\"70\"\n", 2},                         // A value outside any key.
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\n", 2},         // Unclosed key.
        {"REGEDIT4\n[\\]\n", 2},                                 // A key without a name.
        {"REGEDIT4\n[-]\n", 2},                                  // A deletion without a name.
        {"REGEDIT4\n[K]\n\"W\"=\"70\n", 3},                      // Unclosed text.
        {"REGEDIT4\n[K]\n\"W\"=\"70\" junk\n", 3},               // Something after the text.
        {"REGEDIT4\n[K]\n\"W\"70\n", 3},                         // No equals sign.
        {"REGEDIT4\n[K]\n\"W\"=dword:123456789\n", 3},           // A dword beyond 32 bits.
        {"REGEDIT4\n[K]\n\"W\"=dword:\n", 3},                    // A dword without digits.
        {"REGEDIT4\n[K]\n\"W\"=hex:1,zz\n", 3},                  // Not a hexadecimal byte.
        {"REGEDIT4\n[K]\n\"W\"=hex:100\n", 3},                   // A byte beyond 8 bits.
        {"REGEDIT4\n[K]\n\"W\"=hex:01,\n", 3},                   // A dangling comma.
        {"REGEDIT4\n[K]\n\"W\"=hex(1:41\n", 3},                  // Unclosed type.
        {"REGEDIT4\n[K]\n\"W\"=- 1\n", 3},                       // Not quite a deletion.
        {"REGEDIT4\n[K]\nW=\"70\"\n", 3},                        // An unquoted name.
        {"REGEDIT4\r\n[K]\r\r\n\"A\"=hex:01,\\\r\n zz\r\n", 3},  // A continued line counts from its start.
        {"REGEDIT4\n\n[\\-$\\\\\\\\\\S\\00]\n\n", 3},            // A key that would write back as a deletion.
        {"REGEDIT4\n[K]\n[\\-]\n", 3},                           // The same, one name long.
    };
    for (const auto &[text, line] : damaged) {
        // The hive and the line number come back together, so each row checks both that nothing
        // was parsed and where reading stopped.
        const ParsedHive parsed = ParseHive(text);
        EXPECT_FALSE(parsed.hive) << text;
        EXPECT_EQ(parsed.failedLine, line) << text;
    }
}

// The hive writes to a text that reads back to the same keys, values and types, and writes the same text again.
void ExpectWritesBackAsItReads(const Hive &hive)
{
    // The comparison goes by position, so the order of keys and values has to survive as well. The
    // sizes are asserted before the loops that index by them; a failure there leaves this helper
    // but not the test that called it.
    const std::string text = FormatHive(hive);
    const ParsedHive again = ParseHive(text);
    ASSERT_TRUE(again.hive) << "line " << again.failedLine << " of\n" << text;
    ASSERT_EQ(again.hive->Keys().size(), hive.Keys().size()) << text;
    for (std::size_t i = 0; i < hive.Keys().size(); ++i) {
        const HiveKey &read = again.hive->Keys()[i], &written = hive.Keys()[i];
        EXPECT_EQ(again.hive->PathOf(read), hive.PathOf(written)) << text;
        ASSERT_EQ(read.values.size(), written.values.size()) << text;
        for (std::size_t j = 0; j < written.values.size(); ++j) {
            EXPECT_EQ(read.values[j].name, written.values[j].name) << text;
            EXPECT_EQ(read.values[j].value, written.values[j].value) << text;
        }
    }
    // Compares with the text written the first time, not with the file the hive came from, whose
    // spelling may differ. Writing has to settle after one pass.
    EXPECT_EQ(FormatHive(*again.hive), text);
}

// The file a registry editor writes: UTF-16LE with a byte-order mark.
std::string Utf16File(std::string_view ascii)
{
    std::string file = "\xFF\xFE";
    // Adding a zero byte after each character gives little-endian UTF-16 for ASCII alone: 'A'
    // becomes 41 00. Rows with other characters append their bytes by hand.
    for (char c : ascii)
        file += {c, '\0'};
    return file;
}

// The section lists the values to look for under kSection; others that the file may hold there are
// not compared.
struct ExportForm {
    std::string name;
    std::string file;
    std::vector<std::pair<std::string, std::optional<RegistryValue>>> section;  // None: the value is missing.
};

class HiveExports : public ::testing::TestWithParam<ExportForm> {};

TEST_P(HiveExports, ReadAsTheEditorMeantThem)
{
    // The file is passed as raw bytes, so recognising the encoding is part of what is tested.
    const ParsedHive parsed = ParseHive(GetParam().file);
    ASSERT_TRUE(parsed.hive) << "line " << parsed.failedLine;
    const HiveKey *key = parsed.hive->FindKey(kSection);
    for (const auto &[name, expected] : GetParam().section) {
        // A deleted key gives no key at all, which counts as every value missing. That lets rows
        // that delete a whole key use the same table as those that delete one value.
        const RegistryValue *value = key == nullptr ? nullptr : FindValue(*key, name);
        ASSERT_EQ(value != nullptr, expected.has_value()) << name;
        if (expected) {
            EXPECT_EQ(*value, *expected) << name;
        }
    }
    // What was read from any of these forms must also survive being written in the one form that
    // FormatHive uses.
    ExpectWritesBackAsItReads(*parsed.hive);
}

// The section's key without its line end, for files that end their lines otherwise.
const std::string kKey(testing::kSectionLine.substr(0, testing::kSectionLine.size() - 1));

// Under the version 5 header, hex data of text types is UTF-16: 31,00,32,00,00,00 becomes "12" and
// a NUL, three bytes, while plain hex:37,00 stays two. The pair D83D DE00 becomes four bytes of
// UTF-8. Values after a deletion line belong to no key and are dropped, and a key listed again
// starts empty. Deletion goes by whole names, so removing Rime leaves Rimefold alone. A backslash
// before anything but a backslash or quote stands for itself, and one before the closing quote
// ends the text as in "D:\CFS\".
INSTANTIATE_TEST_SUITE_P(
    RealFiles, HiveExports,
    ::testing::Values(
        ExportForm{"EditorExportInUtf16",
                   Utf16File("Windows Registry Editor Version 5.00\r\n\r\n" + kKey +
                             "\r\n\"Texture\"=\"C:\\\\CFS\\\\Texture\"\r\n\"Winter\"=\"70\"\r\n"
                             "\"Fall\"=hex(2):31,00,32,00,00,00\r\n\r\n") +
                       std::string("\0\0", 2),
                   {{"Texture", Value(kRegString, "C:\\CFS\\Texture")},
                    {"Winter", Value(kRegString, "70")},
                    {"Fall", Value(kRegExpandString, std::string("12\0", 3))}}},
        ExportForm{"Utf16BeyondAscii",
                   Utf16File("Windows Registry Editor Version 5.00\n" + kKey + "\n\"T\"=\"") +
                       std::string("v\0\xE5\0r\0\x3D\xD8\x00\xDE\"\0\n\0", 14),
                   {{"T", Value(kRegString, "v\xC3\xA5r\xF0\x9F\x98\x80")}}},
        ExportForm{"Version5HeaderInUtf8",
                   "Windows Registry Editor Version 5.00\n" + kKey + "\n\"W\"=hex(1):37,00,30,00\n\"B\"=hex:37,00\n",
                   {{"W", Value(kRegString, "70")}, {"B", Value(kRegBinary, std::string("7\0", 2))}}},
        ExportForm{"TrailingNuls",
                   "REGEDIT4\n" + kKey + "\n\"Winter\"=\"70\"\n" + std::string(3, '\0'),
                   {{"Winter", Value(kRegString, "70")}}},
        ExportForm{"DoubledCarriageReturns",
                   "REGEDIT4\r\r\n" + kKey + "\r\r\n\"Winter\"=hex:37,\\\r\r\n 30\r\r\n",
                   {{"Winter", Value(kRegBinary, "70")}}},
        ExportForm{"FinalCtrlZ",
                   "REGEDIT4\r\n" + kKey + "\r\n\"Winter\"=\"70\"\r\n\x1A",
                   {{"Winter", Value(kRegString, "70")}}},
        ExportForm{"ValueDeleted",
                   "REGEDIT4\n" + kKey + "\n\"Old\"=\"1\"\n\"Winter\"=\"70\"\n\"OLD\"=-\n@=\"x\"\n@=-\n",
                   {{"Old", std::nullopt}, {"", std::nullopt}, {"Winter", Value(kRegString, "70")}}},
        ExportForm{"ValueDeletedThenSetAgain",
                   "REGEDIT4\n" + kKey + "\n\"Old\"=\"1\"\n\"Old\"=-\n\"old\"=\"2\"\n",
                   {{"Old", Value(kRegString, "2")}}},
        ExportForm{"KeyDeletedWithItsValues",
                   "REGEDIT4\n" + kKey +
                       "\n\"Winter\"=\"70\"\n[-HKEY_CURRENT_USER\\Software\\Brannick\\RIMEFOLD]\n"
                       "\"Fall\"=\"12\"\n",
                   {{"Winter", std::nullopt}, {"Fall", std::nullopt}}},
        ExportForm{"ParentDeletedTakesTheKeyAlong",
                   "REGEDIT4\n" + kKey + "\n\"Winter\"=\"70\"\n[-HKEY_CURRENT_USER\\Software]\n",
                   {{"Winter", std::nullopt}}},
        ExportForm{"KeyListedAgainAfterItsDeletion",
                   "REGEDIT4\n" + kKey + "\n\"Winter\"=\"70\"\n[-HKEY_CURRENT_USER\\Software\\Brannick]\n" + kKey +
                       "\n\"Fall\"=\"12\"\n",
                   {{"Winter", std::nullopt}, {"Fall", Value(kRegString, "12")}}},
        ExportForm{"DeletionOfAnotherKeyKeepsThisOne",
                   "REGEDIT4\n" + kKey +
                       "\n\"Winter\"=\"70\"\n[-HKEY_CURRENT_USER\\Software\\Brannick\\Rime]\n"
                       "[-HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold\\Below]\n",
                   {{"Winter", Value(kRegString, "70")}}},
        ExportForm{"PathWithSingleBackslashes",
                   "REGEDIT4\n" + kKey + "\n\"Texture\"=\"C:\\CFS\\Texture\"\n",
                   {{"Texture", Value(kRegString, "C:\\CFS\\Texture")}}},
        ExportForm{"PathEndingInASingleBackslash",
                   "REGEDIT4\n" + kKey + "\n\"Texture\"=\"D:\\CFS\\\"\n",
                   {{"Texture", Value(kRegString, "D:\\CFS\\")}}},
        ExportForm{"EscapesStillRead",
                   "REGEDIT4\n" + kKey + "\n\"T\"=\"a\\\\b \\\"c\\\" \\n\"\n",
                   {{"T", Value(kRegString, "a\\b \"c\" \\n")}}}),
    testing::RowName());

// A row gives no expected values: the whole parse of the same text supplies them, so new rows need
// just a file that parses.
struct LookUpCase {
    std::string name;
    std::string body;  // After the header.
};

class HiveLookUps : public ::testing::TestWithParam<LookUpCase> {};

// A look-up reads only the key lines and the lines of the key it wants, yet finds what the whole parse finds: the
// section's values and whether it and its parent exist.
TEST_P(HiveLookUps, FindWhatTheWholeParseFinds)
{
    const std::string text = "REGEDIT4\n" + GetParam().body;
    const ParsedHive whole = ParseHive(text);
    ASSERT_TRUE(whole.hive) << "line " << whole.failedLine;
    // Asks for the parent as well as the section, because a key may exist merely through a key
    // below it. KeyExists is then true while FindKey finds nothing, and the look-up has to agree
    // on both.
    for (const KeyPath &key : {kSection, KeyPath{"HKEY_CURRENT_USER", "Software", "Brannick"}}) {
        const ParsedHive looked = ParseHiveKey(text, key);
        ASSERT_TRUE(looked.hive) << "line " << looked.failedLine;
        EXPECT_EQ(looked.hive->KeyExists(key), whole.hive->KeyExists(key)) << JoinKeyPath(key);
        const HiveKey *wholeKey = whole.hive->FindKey(key);
        const HiveKey *lookedKey = looked.hive->FindKey(key);
        // Asserted before the loop below uses the pointers. When both are null there are no values
        // to compare, and the loop goes on to the next key.
        ASSERT_EQ(lookedKey != nullptr, wholeKey != nullptr) << JoinKeyPath(key);
        if (wholeKey == nullptr)
            continue;
        ASSERT_EQ(lookedKey->values.size(), wholeKey->values.size());
        for (std::size_t i = 0; i < wholeKey->values.size(); ++i) {
            EXPECT_EQ(lookedKey->values[i].name, wholeKey->values[i].name);
            EXPECT_EQ(lookedKey->values[i].value, wholeKey->values[i].value);
        }
    }
}

// The first row writes one key with other letter case, doubled backslashes and a trailing one. The
// row with brackets places a '[' at the start of a line that continues a quoted text, where it
// opens no key, so a look-up cannot just search for lines that begin that way. The last row has
// names that merely share their beginning with Brannick. In the row deleting the key below, substr
// takes the brackets off kKey so that a longer path can be built from it.
INSTANTIATE_TEST_SUITE_P(
    Files, HiveLookUps,
    ::testing::Values(
        LookUpCase{"KeyListedTwiceInOtherSpellings",
                   kKey + "\n\"Winter\"=\"70\"\n[HKEY_CURRENT_USER\\Other]\n\"Winter\"=\"1\"\n"
                          "[hkey_current_user\\\\SOFTWARE\\brannick\\\\rimefold\\]\n\"Fall\"=\"12\"\n"},
        LookUpCase{"KeyDeletedThenListedAgain",
                   kKey + "\n\"Winter\"=\"70\"\n[-HKEY_CURRENT_USER\\Software]\n" + kKey + "\n\"Fall\"=\"12\"\n"},
        LookUpCase{"KeyDeletedForGood", kKey + "\n\"Winter\"=\"70\"\n[-HKEY_CURRENT_USER\\Software\\Brannick]\n"},
        LookUpCase{"OnlyAKeyBelowItDeleted", "[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold\\Below]\n[-" +
                                                 kKey.substr(1, kKey.size() - 2) +
                                                 "\\Below]\n[HKEY_CURRENT_USER\\Software\\Brannick\\Other]\n"},
        LookUpCase{"BracketsStartingContinuedLines",
                   kKey + "\n\"T\"=\"a\\\n[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold\\Not]\"\n"
                          "\"Winter\"=\"70\"\n; note \\\n[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold\\Yes]\n"},
        LookUpCase{"KeyLineJoinedToABlankLineBeforeIt", "\\\n" + kKey + "\n\"Winter\"=\"70\"\n"},
        LookUpCase{"ParentOnlyImplied", "[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold\\Below]\n\"v\"=\"1\"\n"},
        LookUpCase{"NoSuchKey", "[HKEY_CURRENT_USER\\Software\\Brannicks]\n[HKEY_CURRENT_USER\\Software\\Bran]\n"}),
    testing::RowName());

TEST(HiveText, ALookUpChecksTheKeyLinesAndItsOwnLinesOnly)
{
    const std::string elsewhere =
        "REGEDIT4\n[HKEY_CURRENT_USER\\Other]\n\"v\"=\"unclosed\n" + kKey + "\n\"Winter\"=\"70\"\n";
    EXPECT_EQ(ParseHive(elsewhere).failedLine, 3u);
    const ParsedHive looked = ParseHiveKey(elsewhere, kSection);
    ASSERT_TRUE(looked.hive) << "a damaged line of another key is not read";
    EXPECT_EQ(*FindValue(*looked.hive->FindKey(kSection), "Winter"), Value(kRegString, "70"));

    // These faults must stop both readers at the same line. The third row has 513 levels below
    // HKEY_CURRENT_USER, one more than is allowed, and shows that a look-up holds the key lines of
    // other keys to the limits too.
    const std::pair<std::string, std::size_t> damaged[] = {
        {"REGEDIT4\n" + kKey + "\n\"Winter\"=\"70\n", 3},            // A line of the key.
        {"REGEDIT4\n" + kKey + "\n[HKEY_CURRENT_USER\\Other\n", 3},  // Any key line.
        {"REGEDIT4\n" + kKey + "\n[HKEY_CURRENT_USER" + testing::RepeatedText(513, "\\a") + "]\n", 3},
        {"REGEDIT5\n" + kKey + "\n", 1},  // The header.
    };
    for (const auto &[text, line] : damaged) {
        EXPECT_EQ(ParseHiveKey(text, kSection).failedLine, line) << text;
        EXPECT_EQ(ParseHive(text).failedLine, line) << text;
    }
}

// Checks that finding by name stays right among thousands of keys, both while the file is read,
// when a relisted key must find its earlier self, and afterwards.
TEST(HiveText, FindsEachOfManyKeysAndValues)
{
    constexpr int kKeys = 3000;
    std::string text = "REGEDIT4\n";
    for (int i = 0; i < kKeys; ++i)
        text += "[HKEY_CURRENT_USER\\Software\\K" + std::to_string(i) + "]\n\"V" + std::to_string(i) + "\"=\"" +
                std::to_string(i) + "\"\n";
    // Lists K7 again in other letter case. Its value is replaced and a second one added, so that
    // key has two values and the number of keys stays at 3000.
    text += "[HKEY_CURRENT_USER\\SOFTWARE\\k7]\n\"v7\"=\"seven\"\n\"Extra\"=\"x\"\n";
    const auto hive = ParseHive(text).hive;
    ASSERT_TRUE(hive);
    ASSERT_EQ(hive->Keys().size(), std::size_t{kKeys});
    for (int i = 0; i < kKeys; ++i) {
        // Looks up in lower case what the file mostly spells in upper case, so every round also
        // checks the comparison of names.
        const HiveKey *key = hive->FindKey({"hkey_current_user", "software", "k" + std::to_string(i)});
        ASSERT_NE(key, nullptr) << i;
        ASSERT_EQ(key->values.size(), i == 7 ? 2u : 1u) << i;
        EXPECT_EQ(*FindValue(*key, "v" + std::to_string(i)), Value(kRegString, i == 7 ? "seven" : std::to_string(i)));
    }
    // Software has no line of its own and exists through the keys below it. K3000 is one past the
    // last index, 2999.
    EXPECT_TRUE(hive->KeyExists({"HKEY_CURRENT_USER", "Software"}));
    EXPECT_FALSE(hive->KeyExists({"HKEY_CURRENT_USER", "Software", "K3000"}));
}

// Mixes additions, deletions and replacements in one key, so that finding a value by name must
// stay right after others before it have gone.
TEST(HiveText, FindsReplacesDeletesAndSetsAgainEachOfManyValuesOfOneKey)
{
    constexpr int kValues = 3000;
    std::string text = "REGEDIT4\n" + kKey + "\n";
    for (int i = 0; i < kValues; ++i)
        text += "\"V" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    // The deletions spell the names with a small v, so they must match without regard to letter
    // case.
    for (int i = 0; i < kValues; i += 2)
        text += "\"v" + std::to_string(i) + "\"=-\n";
    for (int i = 0; i < kValues; i += 4)
        text += "\"V" + std::to_string(i) + "\"=\"again\"\n";
    text += "\"v1\"=\"replaced\"\n";
    const auto hive = ParseHive(text).hive;
    ASSERT_TRUE(hive);
    const HiveKey *key = hive->FindKey(kSection);
    ASSERT_NE(key, nullptr);
    // Of 3000 values the 1500 even ones are deleted and 750 of those, the multiples of 4, are set
    // again: 1500 + 750 = 2250 remain. Replacing v1 does not change the count.
    EXPECT_EQ(key->values.size(), std::size_t{kValues / 2 + kValues / 4});
    for (int i = 0; i < kValues; ++i) {
        const RegistryValue *value = FindValue(*key, "V" + std::to_string(i));
        // The remainder by 4 tells what happened to a value: 4 was deleted and set again, 6 was
        // deleted for good, and 5 was left alone. Number 1 is the odd one that was replaced at the
        // end.
        if (i % 4 == 0) {
            ASSERT_NE(value, nullptr) << i;
            EXPECT_EQ(*value, Value(kRegString, "again")) << i;
        } else if (i % 2 == 0) {
            EXPECT_EQ(value, nullptr) << i;
        } else {
            ASSERT_NE(value, nullptr) << i;
            EXPECT_EQ(*value, Value(kRegString, i == 1 ? "replaced" : std::to_string(i))) << i;
        }
    }
    ExpectWritesBackAsItReads(*hive);
}

TEST(HiveText, WritesTheExportFormat)
{
    Hive hive;
    // Without a value, Set just lists the key. The values that follow are written in the order
    // they were set, not sorted.
    hive.Set(kSection, std::nullopt);
    hive.Set(kSection, HiveValue{"Texture", Value(kRegString, "C:\\CFS\\\"T\"")});
    hive.Set(kSection, HiveValue{"", Value(kRegString, "")});
    hive.Set(kSection, HiveValue{"Winter", Value(kRegDword, std::string("\x2a\0\0\0", 4))});
    // A line break cannot stand inside a quoted text, so this value is written as hex of type 1
    // and keeps its type. Bytes 61,0a,62 are 'a', the line feed and 'b'.
    hive.Set(kSection, HiveValue{"Fall", Value(kRegString, "a\nb")});
    // In quoted text a backslash and a quote each get a backslash in front. The unnamed value is
    // written as @, and the dword's bytes 2a 00 00 00 come out as the number 0000002a.
    EXPECT_EQ(FormatHive(hive), "REGEDIT4\n"
                                "\n[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n"
                                "\"Texture\"=\"C:\\\\CFS\\\\\\\"T\\\"\"\n"
                                "@=\"\"\n"
                                "\"Winter\"=dword:0000002a\n"
                                "\"Fall\"=hex(1):61,0a,62\n");
}

TEST(HiveText, GivesBackEveryValueItWrote)
{
    Hive hive;
    hive.Set(kSection, std::nullopt);
    // Gathers data that has no plain spelling: a NUL or line break inside text, a dword of one
    // byte, empty binary data and types with no form of their own. The literal with the NUL is
    // split because "\00" would be read as a single octal escape, losing the '0' after it.
    const std::pair<std::string, RegistryValue> values[] = {
        {"Text", Value(kRegString, "/a \"b\" \\c\\")},
        {"Nul", Value(kRegString, std::string("7\0"
                                              "0",
                                              3))},
        {"Lines", Value(kRegString, "a\r\nb")},
        {"None", Value(kRegString, "")},
        {"Expand", Value(kRegExpandString, "%HOME%")},
        {"Dword", Value(kRegDword, "\x01\x02\x03\x04")},
        {"ShortDword", Value(kRegDword, "\x01")},
        {"Binary", Value(kRegBinary, std::string(200, '\xA5'))},
        {"Empty binary", Value(kRegBinary, "")},
        {"Multi", Value(7, std::string("ab\0\0", 4))},
        {std::string(60, 'N'), Value(0, "\x01\x02")},
    };
    // Set answers false when it refuses a value, so a refused row fails here and not later as a
    // missing value.
    for (const auto &[name, value] : values)
        ASSERT_TRUE(hive.Set(kSection, HiveValue{name, value})) << name;
    const std::string text = FormatHive(hive);
    // Walks the text line by line, with end - start as the length without the line end. The 200
    // binary bytes at two digits and a comma each need about 600 characters, so they have to be
    // spread over several lines.
    for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << "long data is wrapped";

    const auto back = ParseHive(text).hive;
    ASSERT_TRUE(back);
    const HiveKey *key = back->FindKey(kSection);
    ASSERT_NE(key, nullptr);
    // The count also rules out extra values, which the look-ups by name below would not notice.
    ASSERT_EQ(key->values.size(), std::size(values));
    for (const auto &[name, value] : values) {
        const RegistryValue *read = FindValue(*key, name);
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(*read, value) << name;
    }
}

TEST(HiveKeys, CompareWithoutLetterCaseAndImplyTheirParents)
{
    auto hive = ParseHive("REGEDIT4\n\n" + std::string(testing::kSectionLine) + "\"Winter\"=\"70\"\n").hive;
    ASSERT_TRUE(hive);
    EXPECT_NE(hive->FindKey({"hkey_current_user", "SOFTWARE", "brannick", "RIMEFOLD"}), nullptr);
    EXPECT_TRUE(hive->KeyExists({"HKEY_CURRENT_USER", "software"})) << "a parent of a listed key exists";
    EXPECT_EQ(hive->FindKey({"HKEY_CURRENT_USER", "Software"}), nullptr) << "but is not listed";
    EXPECT_FALSE(hive->KeyExists({"HKEY_CURRENT_USER", "Software", "Other"}));
    EXPECT_FALSE(hive->KeyExists({"HKEY_LOCAL_MACHINE", "Software"}));

    // Setting a key that is already listed succeeds and changes nothing, whatever the letter case
    // of the path.
    EXPECT_TRUE(hive->Set({"HKEY_CURRENT_USER", "SOFTWARE", "BRANNICK", "rimefold"}, std::nullopt));
    EXPECT_TRUE(hive->Set({"HKEY_CURRENT_USER", "software", "brannick", "rimefold"},
                          HiveValue{"WINTER", Value(kRegString, "80")}));
    ASSERT_EQ(hive->Keys().size(), 1u) << "a key listed again is the same key";
    EXPECT_EQ(hive->Keys()[0].path, "HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold") << "it keeps its first spelling";
    ASSERT_EQ(hive->Keys()[0].values.size(), 1u) << "the value is replaced, not added";
    EXPECT_EQ(hive->Keys()[0].values[0].name, "Winter") << "the name keeps its first spelling";
    EXPECT_EQ(hive->Keys()[0].values[0].value, Value(kRegString, "80"));

    // Software existed so far just as the parent of a listed key. Giving it a value lists it, and
    // it takes the first place, so the index of the section's key moves from 0 to 1.
    EXPECT_TRUE(hive->Set({"HKEY_CURRENT_USER", "Software"}, HiveValue{"x", Value(kRegString, "1")}));
    EXPECT_EQ(hive->PathOf(hive->Keys()[0]), (KeyPath{"HKEY_CURRENT_USER", "Software"}))
        << "a parent goes before its child";
    // A value name with a line break cannot be written, so Set refuses it and leaves the hive as
    // it was.
    EXPECT_FALSE(hive->Set(kSection, HiveValue{"two\nlines", Value(kRegString, "1")}));
    EXPECT_EQ(hive->Keys().size(), 2u) << "a refused value lists no key";
}

TEST(HiveKeys, NamesWithoutASpellingInTheTextAreRefused)
{
    Hive hive;
    const std::string names[] = {"two\nlines", "carriage\rreturn", std::string("nul\0", 4), "", "back\\slash"};
    // Each name is tried as the last part of the path, in the middle of it, and as the last part
    // with a value to set, since a bad name has to be caught in any of these places.
    for (const std::string &name : names) {
        EXPECT_FALSE(hive.Set({"HKEY_CURRENT_USER", "Software", name}, std::nullopt)) << name;
        EXPECT_FALSE(hive.Set({"HKEY_CURRENT_USER", name, "Below"}, std::nullopt)) << name;
        EXPECT_FALSE(hive.Set({"HKEY_CURRENT_USER", name}, HiveValue{"v", Value(kRegString, "1")})) << name;
    }
    // "[-Key]" would read as a deletion; a dash further in is an ordinary name.
    EXPECT_FALSE(hive.Set({"-Key"}, std::nullopt));
    // The dash matters because it would follow the opening bracket directly, even when it is the
    // whole first name and others come after it.
    EXPECT_FALSE(hive.Set({"-", "Below"}, std::nullopt));
    // After all these refusals the hive is still empty, so no attempt left part of a path behind.
    EXPECT_EQ(FormatHive(hive), "REGEDIT4\n");
    // The blank keeps the dash away from the bracket, so the line does not read as a deletion.
    EXPECT_TRUE(hive.Set({" -Key", "-"}, std::nullopt));
    EXPECT_TRUE(hive.Set({"HKEY_CURRENT_USER", "-Key"}, std::nullopt));
    ExpectWritesBackAsItReads(hive);
}

// Files whose keys and values are at the edges of what the text can spell; each must write back as it reads.
class HiveEdges : public ::testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(HiveEdges, WriteBackAsTheyRead)
{
    const ParsedHive parsed = ParseHive("REGEDIT4\n" + GetParam().second);
    ASSERT_TRUE(parsed.hive) << "line " << parsed.failedLine;
    // With no keys, the check that follows would pass without comparing anything.
    ASSERT_FALSE(parsed.hive->Keys().empty());
    ExpectWritesBackAsItReads(*parsed.hive);
}

// The s suffix keeps the NUL bytes inside the literals. In the last row the deletion removes A\B
// with its value "v"; the key returns through A\B\C and is then listed itself, where "w" is
// deleted before it exists and afterwards set to "2". The quoted rows rely on a backslash before
// the last quote of a line being an ordinary one. The rows are pairs, so the function at the end
// takes the test's name from the first half.
INSTANTIATE_TEST_SUITE_P(
    Files, HiveEdges,
    ::testing::Values(std::pair{"BracketsInNames"s, "[K\\[a]\\b]]\n\"[v]\"=\"]\"\n"s},
                      std::pair{"BlanksAtTheEndsOfNames"s, "[ K \\\tb\t]\n\" v \"=\" x \"\n"s},
                      std::pair{"DashesThatAreNames"s, "[ -K\\-\\--]\n\"-\"=\"-\"\n[K\\-]\n@=\"=-\"\n"s},
                      std::pair{"AtSignAndSemicolonNames"s, "[;K]\n\"@\"=\"@\"\n@=\";\"\n"s},
                      std::pair{"ControlsWithinALine"s, "[K\rL\x1A]\n\"a\rb\"=\"c\rd\"\n"s},
                      std::pair{"NulWithinALine"s, "[K\0L]\n\"a\0b\"=\"\"\n"s},
                      std::pair{"BackslashesAndQuotes"s, "[K]\n\"a\\\\\"=\"\\\\\\\"\\\\\"\n\"b\\\"\"=\"C:\\CFS\\\"\n"s},
                      std::pair{"TypesWithoutAFormOfTheirOwn"s,
                                "[K]\n\"a\"=hex(4):01\n\"b\"=hex(0):\n\"c\"=hex(ffffffff):00\n\"d\"=hex(1):0a\n"s},
                      std::pair{"KeysListedAgainDeletedAndBelowOthers"s,
                                "[A\\B]\n\"v\"=\"1\"\n[a]\n[-A\\b]\n[A\\B\\C]\n[a\\b]\n\"w\"=-\n\"w\"=\"2\"\n"s}),
    [](const auto &info) { return info.param.first; });

// A key file "[HKEY_CURRENT_USER\a\a...\a]" with a value, the key that many levels deep.
std::string DeepKeyFile(std::size_t levels)
{
    // The levels are counted below the root name, so a file of 2 levels has the key
    // HKEY_CURRENT_USER\a\a.
    std::string path = "HKEY_CURRENT_USER";
    for (std::size_t i = 0; i < levels; ++i)
        path += "\\a";
    return "REGEDIT4\n\n[" + path + "]\n\"v\"=\"deep\"\n";
}

KeyPath DeepKeyPath(std::size_t levels)
{
    // One more name than levels, since the root takes the first place. The names are capital where
    // the file has small letters, so finding the key also depends on ignoring letter case.
    KeyPath path(levels + 1, "A");
    path[0] = "HKEY_CURRENT_USER";
    return path;
}

TEST(HiveKeys, DeepKeysAreFoundDeletedAndWrittenBack)
{
    // The deepest key that may be listed. Half of it must exist as a parent, and one level more
    // must simply not be found.
    constexpr std::size_t kLevels = kMaxKeyLevels;
    const std::string deep = DeepKeyFile(kLevels);
    auto hive = ParseHive(deep).hive;
    ASSERT_TRUE(hive);
    const HiveKey *key = hive->FindKey(DeepKeyPath(kLevels));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(*FindValue(*key, "v"), Value(kRegString, "deep"));
    EXPECT_TRUE(hive->KeyExists(DeepKeyPath(kLevels / 2)));
    EXPECT_FALSE(hive->KeyExists(DeepKeyPath(kLevels + 1)));
    ExpectWritesBackAsItReads(*hive);

    std::string deletion = "[-HKEY_CURRENT_USER";
    // Builds a deletion of the ancestor halfway down, again in the other letter case.
    for (std::size_t i = 0; i < kLevels / 2; ++i)
        deletion += "\\A";
    deletion += "]\n";
    const auto deleted = ParseHive(deep + deletion).hive;
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->Keys().empty()) << "a deletion halfway up takes the key along";
    EXPECT_FALSE(deleted->KeyExists(DeepKeyPath(1))) << "and its parents, which nothing else implies";
    // Skips the 9 characters of "REGEDIT4" and its line end, since a header may stand just once.
    // The key is then listed, deleted and listed again, and must come back with its one value.
    const auto listedAgain = ParseHive(deep + deletion + deep.substr(9)).hive;
    ASSERT_TRUE(listedAgain);
    ASSERT_EQ(listedAgain->Keys().size(), 1u);
    EXPECT_EQ(listedAgain->Keys()[0].values.size(), 1u);
}

// A key path of the given names below HKEY_CURRENT_USER, as a key line spells it.
std::string KeyLineOf(const KeyPath &below)
{
    // Brings its own line end, so a value line can follow. The path is joined with single
    // backslashes.
    return "[HKEY_CURRENT_USER\\" + JoinKeyPath(below) + "]\n";
}

// The depth is counted without HKEY_CURRENT_USER, which the test puts in front. The within field
// tells whether the key must be accepted.
struct KeyLimitCase {
    std::string name;
    KeyPath below;  // Below HKEY_CURRENT_USER.
    bool within = true;
};

class HiveKeyLimits : public ::testing::TestWithParam<KeyLimitCase> {};

// A key within the registry's limits is read, listed and written back; one beyond them is refused alike by the
// reader, as a line that cannot be read, and by Hive::Set.
TEST_P(HiveKeyLimits, AreTheRegistrysOwn)
{
    const KeyLimitCase &c = GetParam();
    KeyPath full = c.below;
    full.insert(full.begin(), "HKEY_CURRENT_USER");
    const ParsedHive parsed = ParseHive("REGEDIT4\n\n" + KeyLineOf(c.below) + "\"v\"=\"x\"\n");
    EXPECT_EQ(parsed.hive.has_value(), c.within);
    if (parsed.hive) {
        EXPECT_NE(parsed.hive->FindKey(full), nullptr);
        ExpectWritesBackAsItReads(*parsed.hive);
    } else {
        EXPECT_EQ(parsed.failedLine, 3u);
    }
    // Taking the '[' off the key line and putting "[-" in front turns it into a deletion. Within
    // the limits it is accepted even though the file never listed the key.
    EXPECT_EQ(ParseHive("REGEDIT4\n[-" + KeyLineOf(c.below).substr(1)).hive.has_value(), c.within)
        << "a deletion is held to the same limits";
    // A fresh hive shows that Set applies the limits by itself. A refused key must not exist
    // afterwards, not even in part.
    Hive hive;
    EXPECT_EQ(hive.Set(full, std::nullopt), c.within);
    EXPECT_EQ(hive.KeyExists(full), c.within);
}

// A name's length is counted in UTF-16 units, not bytes. An é has two bytes but is one unit, so
// 255 of them fit. A character beyond the basic plane has four bytes and is two units: 127 of them
// and an 'x' make 127 * 2 + 1 = 255, while 128 make 256 and are refused. A byte that is not valid
// UTF-8 counts as one. The last row reaches both limits at once, with 512 names of 255 characters.
INSTANTIATE_TEST_SUITE_P(
    Edges, HiveKeyLimits,
    ::testing::Values(KeyLimitCase{"NameOf255Characters", {std::string(255, 'n')}},
                      KeyLimitCase{"NameOf256Characters", {std::string(255, 'n') + "x"}, false},
                      KeyLimitCase{"LongNameDeepDown", {"Software", std::string(256, 'n')}, false},
                      KeyLimitCase{"NameOf255TwoByteCharacters", {testing::RepeatedText(255, "\xC3\xA9")}},
                      KeyLimitCase{"NameOf256TwoByteCharacters", {testing::RepeatedText(256, "\xC3\xA9")}, false},
                      KeyLimitCase{"NameOf255UnitsWithCharactersBeyondTheBasicPlane",
                                   {testing::RepeatedText(127, "\xF0\x9F\x98\x80") + "x"}},
                      KeyLimitCase{"NameOf256UnitsWithCharactersBeyondTheBasicPlane",
                                   {testing::RepeatedText(128, "\xF0\x9F\x98\x80")},
                                   false},
                      KeyLimitCase{"NameOf255EightBitBytes", {std::string(255, '\xE9')}},
                      KeyLimitCase{"NameOf256EightBitBytes", {std::string(256, '\xE9')}, false},
                      KeyLimitCase{"Levels512", KeyPath(512, "a")}, KeyLimitCase{"Levels513", KeyPath(513, "a"), false},
                      KeyLimitCase{"Levels512OfLongestNames", KeyPath(512, std::string(255, 'n'))}),
    testing::RowName());

// A hive of the given size at most: a key as deep as the file allows.
std::string DeepestKeyFile(std::size_t size)
{
    return DeepKeyFile((size - 40) / 2);
}

// The head, then the lines the generator gives for as long as they fit in the size.
template <typename NextLine>
std::string FilledFile(std::size_t size, std::string head, NextLine next)
{
    // The loop ends when a line no longer fits, so the generator must not keep giving empty lines.
    // A head that leaves no room for the first line is returned as it is.
    for (std::size_t i = 0;; ++i) {
        const std::string line = next(i);
        if (head.size() + line.size() > size)
            return head;
        head += line;
    }
}

// As many short keys as fit.
std::string ManyKeysFile(std::size_t size)
{
    // The number makes each key a new one; repeated names would merge into a single key and take
    // hardly any memory.
    return FilledFile(size, "REGEDIT4\n",
                      [](std::size_t i) { return "[HKEY_CURRENT_USER\\K" + std::to_string(i) + "]\n"; });
}

// Keys as deep as the registry allows, each on a branch of its own from the top, one letter a name: every two bytes
// of the file a name.
std::string BranchesFile(std::size_t size)
{
    return FilledFile(size, "REGEDIT4\n", [](std::size_t i) {
        // The numbered name is the first level and the rest add kMaxKeyLevels - 1 more, which
        // reaches the limit exactly. The branches share nothing below the root, so none of their
        // levels can be kept in common.
        return "[HKEY_CURRENT_USER\\b" + std::to_string(i) + testing::RepeatedText(kMaxKeyLevels - 1, "\\a") + "]\n";
    });
}

// One key with as many short values as fit.
std::string ManyValuesFile(std::size_t size)
{
    // Empty texts keep the lines short, so the file holds as many values as possible: with a
    // six-digit name, a line is 12 bytes.
    return FilledFile(size, "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n",
                      [](std::size_t i) { return "\"" + std::to_string(i) + "\"=\"\"\n"; });
}

// Keys with a few values each, as a registry editor exports a branch.
std::string ExportedBranchFile(std::size_t size)
{
    return FilledFile(size, "REGEDIT4\n", [](std::size_t i) {
        // The number goes into the key name and one value, so the keys are distinct while the
        // shape of each block stays the same.
        const std::string n = std::to_string(i);
        return "\n[HKEY_CURRENT_USER\\Software\\Brannick\\Key" + n + "]\n\"Name\"=\"Value " + n +
               "\"\n\"Count\"=dword:00000001\n\"Data\"=hex:01,02,03\n";
    });
}

// Pairs a generator with the outcome expected for its file. A refusal can be the right one, so a
// hive that is not read is no failure in itself.
struct HostileHive {
    std::string name;
    std::string (*file)(std::size_t size);
    bool readable = true;
};

class HostileHives : public ::testing::TestWithParam<HostileHive> {};

// Reading a hive takes at most a few times its size in memory, whatever it holds: one that would take more is
// refused once it passes the bound, and what editors write is read.
TEST_P(HostileHives, TakeAtMostEightTimesTheirSizeToRead)
{
    // The file has 4 MiB, which puts the limit for reading it at 32 MiB.
    constexpr std::size_t kSize = 4 * 1024 * 1024;
    const std::string text = GetParam().file(kSize);
    // The text is made before the limited run begins. The outcome comes back as a number, 0 for
    // the expected one and 1 for the other, so that it can be told apart from a run that ended for
    // lack of memory.
    const std::optional<int> result = testing::RunWithMemoryLimit(8 * kSize, [&] {
        const ParsedHive parsed = ParseHive(text);
        return parsed.hive.has_value() == GetParam().readable ? 0 : 1;
    });
    if (!result)
        GTEST_SKIP() << "no memory limit in this build";
    EXPECT_EQ(*result, 0) << "the outcome is wrong, or the memory was not enough (134 is an abort)";
}

// The deepest key has about two million levels, far above the 512 allowed, and is refused for
// that. The file of many values is refused because each short line costs far more to keep than to
// write. The other three must be read within the same memory, so the bound cannot be met by
// refusing every large file.
INSTANTIATE_TEST_SUITE_P(Files, HostileHives,
                         ::testing::Values(HostileHive{"OneKeyMillionsOfLevelsDeep", DeepestKeyFile, false},
                                           HostileHive{"HundredsOfThousandsOfKeys", ManyKeysFile},
                                           HostileHive{"BranchesOfOneLetterNames", BranchesFile},
                                           HostileHive{"OneKeyWithHundredsOfThousandsOfValues", ManyValuesFile, false},
                                           HostileHive{"AnExportedBranch", ExportedBranchFile}),
                         testing::RowName());

}  // namespace
}  // namespace hoarvale::platform
