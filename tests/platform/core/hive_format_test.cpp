/*
 * Checks the text form of a registry hive in both directions: ParseHive turns text into keys and
 * typed values, FormatHive turns them back. ParsedValue wraps one value line in a minimal hive, so
 * the table of value forms needs to give only that line. The later tests cover whole texts,
 * refusals, the exact output, a round trip through both functions, and how a Hive looks up and
 * changes its keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/hive_format.h"

namespace hoarvale::platform {
namespace {

// A plain literal converts to a string_view that ends at its first NUL. Data with zero bytes is
// therefore passed as a std::string with an explicit length, as in std::string("\x2a\0\0\0", 4)
// for the dword 42.
RegistryValue Value(RegistryValueType type, std::string_view bytes)
{
    return RegistryValue{type, RegistryBytes(bytes.begin(), bytes.end())};
}

const KeyPath kSection{"HKEY_CURRENT_USER", "Software", "Brannick", "Rimefold"};

// The value a one-key hive with that value line holds, or none when the hive does not parse.
std::optional<RegistryValue> ParsedValue(const std::string &line, std::string_view name)
{
    // The line ends up directly under the key, and the closing newline is added here. A line may
    // itself contain newlines, which is how the continued and repeated forms are tested.
    const auto hive = ParseHive("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n" + line + "\n");
    if (!hive)
        return std::nullopt;
    const HiveKey *key = hive->FindKey(kSection);
    const RegistryValue *value = key == nullptr ? nullptr : FindValue(*key, name);
    // The pointer leads into the local hive, which ends with this function, so the value is copied
    // out. A missing key or value gives none as well, just like a failed parse.
    return value == nullptr ? std::nullopt : std::optional<RegistryValue>(*value);
}

struct ValueForm {
    std::string description;
    std::string line;
    std::string name;
    RegistryValue expected;
};

// GoogleTest finds this overload through the argument's namespace and shows the value line when a
// row fails.
void PrintTo(const ValueForm &form, std::ostream *out)
{
    *out << form.line;
}

class HiveValueForms : public ::testing::TestWithParam<ValueForm> {};

TEST_P(HiveValueForms, ParseToTypedBytes)
{
    const auto value = ParsedValue(GetParam().line, GetParam().name);
    // Stops here when nothing was parsed, because the next lines dereference the optional.
    ASSERT_TRUE(value) << GetParam().line;
    EXPECT_EQ(value->type, GetParam().expected.type);
    EXPECT_EQ(value->data, GetParam().expected.data);
}

// Dwords are stored low byte first, so dword:0000002a becomes 2a 00 00 00. The number in hex(...)
// is itself hexadecimal, which makes hex(b) type 11. A NUL inside hex text is kept: 37,00,38 gives
// three bytes. In the last row the names differ only in case, so the second line replaces the
// first.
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
        ValueForm{"HexText", "\"W\"=hex(1):37,00,38", "W", Value(kRegString, std::string("7\0" "8", 3))},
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
    [](const auto &info) { return info.param.description; });

TEST(HiveText, ReadsBlankLinesCommentsCarriageReturnsAndAByteOrderMark)
{
    // The same key is listed twice, with Fall under the first heading and Winter under the second.
    // Both values have to end up in keys[0], which also shows that the second heading does not
    // clear the first.
    const auto hive = ParseHive("\xEF\xBB\xBFREGEDIT4\r\n\r\n; settings\r\n[HKEY_CURRENT_USER\\Software\\Brannick\\"
                                "Rimefold]\r\n\"Fall\"=\"12\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]"
                                "\r\n\"Winter\"=\"70\"\r\n");
    ASSERT_TRUE(hive);
    ASSERT_EQ(hive->keys.size(), 1u) << "a key listed twice is one key";
    EXPECT_EQ(*FindValue(hive->keys[0], "Fall"), Value(kRegString, "12"));
    EXPECT_EQ(*FindValue(hive->keys[0], "Winter"), Value(kRegString, "70"));
    // Empty text needs no header, whereas text that begins with a key line does, as the first row
    // of the next test shows.
    EXPECT_TRUE(ParseHive("")) << "an empty file is an empty hive";
}

TEST(HiveText, RefusesAnythingItCannotRead)
{
    // From the third row on, the texts start with a valid header, so the refusal comes from the
    // flaw named beside the row and not from the heading.
    const std::string damaged[] = {
        "[HKEY_CURRENT_USER\\Software]\n",                        // No header.
        "REGEDIT5\n",                                             // Unknown header.
        "REGEDIT4\n\"W\"=\"70\"\n",                               // A value outside any key.
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\n",               // Unclosed key.
        "REGEDIT4\n[\\]\n",                                       // A key without a name.
        "REGEDIT4\n[K]\n\"W\"=\"70\n",                            // Unclosed text.
        "REGEDIT4\n[K]\n\"W\"=\"a\\n\"\n",                        // Unknown escape.
        "REGEDIT4\n[K]\n\"W\"=\"70\" junk\n",                     // Something after the text.
        "REGEDIT4\n[K]\n\"W\"70\n",                               // No equals sign.
        "REGEDIT4\n[K]\n\"W\"=dword:123456789\n",                 // A dword beyond 32 bits.
        "REGEDIT4\n[K]\n\"W\"=dword:\n",                          // A dword without digits.
        "REGEDIT4\n[K]\n\"W\"=hex:1,zz\n",                        // Not a hexadecimal byte.
        "REGEDIT4\n[K]\n\"W\"=hex:100\n",                         // A byte beyond 8 bits.
        "REGEDIT4\n[K]\n\"W\"=hex:01,\n",                         // A dangling comma.
        "REGEDIT4\n[K]\n\"W\"=hex(1:41\n",                        // Unclosed type.
        "REGEDIT4\n[K]\n\"W\"=-\n",                               // A deletion: not a stored value.
        "REGEDIT4\n[K]\nW=\"70\"\n",                              // An unquoted name.
    };
    for (const std::string &text : damaged)
        EXPECT_FALSE(ParseHive(text)) << text;
}

TEST(HiveText, WritesTheExportFormat)
{
    Hive hive;
    hive.AddKey(kSection);
    hive.SetValue(kSection, "Texture", Value(kRegString, "C:\\CFS\\\"T\""));
    hive.SetValue(kSection, "", Value(kRegString, ""));
    hive.SetValue(kSection, "Winter", Value(kRegDword, std::string("\x2a\0\0\0", 4)));
    // A line break would split a quoted value over two lines, so this text is expected as hex(1)
    // bytes: 61, 0a, 62.
    hive.SetValue(kSection, "Fall", Value(kRegString, "a\nb"));
    // Values appear in the order they were set, and the empty name is written as @. Each backslash
    // and each quote in the text gains a backslash, and the dword bytes 2a 00 00 00 are printed
    // high byte first.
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
    hive.AddKey(kSection);
    // The literal for Nul is split because "\00" would be read as a single escape, giving two
    // characters and not three. ShortDword holds one byte, which has to come back as one byte and
    // not padded to four.
    const std::pair<std::string, RegistryValue> values[] = {
        {"Text", Value(kRegString, "/a \"b\" \\c\\")},
        {"Nul", Value(kRegString, std::string("7\0" "0", 3))},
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
    for (const auto &[name, value] : values)
        ASSERT_TRUE(hive.SetValue(kSection, name, value)) << name;
    const std::string text = FormatHive(hive);
    // Measures each line without its newline. The 200-byte binary value needs about 600 characters
    // as comma-separated hex, so it cannot meet the limit unless it is continued over several
    // lines.
    for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << "long data is wrapped";

    const auto back = ParseHive(text);
    ASSERT_TRUE(back);
    const HiveKey *key = back->FindKey(kSection);
    ASSERT_NE(key, nullptr);
    // Comparing the counts catches extra values, which the lookups by name below would miss.
    ASSERT_EQ(key->values.size(), std::size(values));
    for (const auto &[name, value] : values) {
        const RegistryValue *read = FindValue(*key, name);
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(*read, value) << name;
    }
}

TEST(HiveKeys, CompareWithoutLetterCaseAndImplyTheirParents)
{
    auto hive = ParseHive("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n\"Winter\"=\"70\"\n");
    ASSERT_TRUE(hive);
    EXPECT_NE(hive->FindKey({"hkey_current_user", "SOFTWARE", "brannick", "RIMEFOLD"}), nullptr);
    EXPECT_TRUE(hive->KeyExists({"HKEY_CURRENT_USER", "software"})) << "a parent of a listed key exists";
    EXPECT_EQ(hive->FindKey({"HKEY_CURRENT_USER", "Software"}), nullptr) << "but is not listed";
    EXPECT_FALSE(hive->KeyExists({"HKEY_CURRENT_USER", "Software", "Other"}));
    EXPECT_FALSE(hive->KeyExists({"HKEY_LOCAL_MACHINE", "Software"}));

    // False means that nothing was added: the key is already listed, though in another letter
    // case.
    EXPECT_FALSE(hive->AddKey({"HKEY_CURRENT_USER", "SOFTWARE", "BRANNICK", "rimefold"}));
    EXPECT_TRUE(hive->SetValue({"HKEY_CURRENT_USER", "software", "brannick", "rimefold"}, "WINTER",
                               Value(kRegString, "80")));
    ASSERT_EQ(hive->keys.size(), 1u);
    ASSERT_EQ(hive->keys[0].values.size(), 1u) << "the value is replaced, not added";
    EXPECT_EQ(hive->keys[0].values[0].name, "Winter") << "the name keeps its first spelling";
    EXPECT_EQ(hive->keys[0].values[0].value, Value(kRegString, "80"));

    // Software was so far only implied by its child. Setting a value makes it a listed key and
    // puts it first, so keys[0] now means another key than in the checks above, which have to run
    // before this line.
    EXPECT_TRUE(hive->SetValue({"HKEY_CURRENT_USER", "Software"}, "x", Value(kRegString, "1")));
    EXPECT_EQ(hive->keys[0].path, (KeyPath{"HKEY_CURRENT_USER", "Software"})) << "a parent goes before its child";
    // A key that is neither listed nor implied is not created by setting a value in it.
    EXPECT_FALSE(hive->SetValue({"HKEY_CURRENT_USER", "Nowhere"}, "x", Value(kRegString, "1")));
    // The key exists here, so it is the line break in the name that is refused; a name has to fit
    // on one line of the text form.
    EXPECT_FALSE(hive->SetValue(kSection, "two\nlines", Value(kRegString, "1")));
}

}  // namespace
}  // namespace hoarvale::platform
