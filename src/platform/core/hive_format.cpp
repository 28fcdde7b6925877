/*
 * Turns registry text into a Hive and back, and looks up and changes its keys and values.
 * ParseHive joins continued lines, then reads each one as a header, a section or a value of the
 * section last opened; one bad line refuses the whole text. FormatHive writes types that have no
 * short form as hex(type), which ParseHive reads too. A Hive keeps its keys in a list, and a key
 * may exist only because one below it is listed: KeyExists sees such implied keys, FindKey does
 * not, and ListedKey adds them to the list.
 */
#include "hive_format.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "text_scan.h"

namespace hoarvale::platform {

namespace {

constexpr std::string_view kHeaders[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};
constexpr std::size_t kHexLineWidth = 77;

// The file's lines without their line ends; a line that ends in a backslash goes on in the next one.
std::vector<std::string> LogicalLines(std::string_view text)
{
    std::vector<std::string> lines;
    bool continues = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Without the clamp, a last line that has no newline would remove one character more than
        // there is.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Only a continuation is trimmed, so its indent stays out of the value: "hex:01,\" and "
        // 02" join as "hex:01,02".
        line = continues ? Trim(line) : line;
        if (continues)
            lines.back() += line;
        else
            lines.emplace_back(line);
        const std::string_view whole = Trim(lines.back());
        // Tested on the joined line, so one value can run over many lines. A comment or a section
        // keeps its final backslash and does not swallow the next line.
        continues = whole.ends_with('\\') && !whole.starts_with(';') && !whole.starts_with('[');
        // Cuts at the backslash rather than by one character, since blanks may follow it.
        if (continues)
            lines.back().resize(lines.back().find_last_of('\\'));
    }
    return lines;
}

// One to maxDigits hexadecimal digits making up the whole text.
std::optional<std::uint32_t> HexNumber(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t number = 0;
    for (char c : text) {
        const auto digit = HexDigit(c);
        if (!digit)
            return std::nullopt;
        // Cannot overflow, as callers allow at most 8 digits, which just fill 32 bits. "ff" gives
        // 15 * 16 + 15 = 255.
        number = number * 16 + *digit;
    }
    return number;
}

// "01,ff,..." with nothing at all standing for no bytes.
std::optional<RegistryBytes> HexBytes(std::string_view text)
{
    RegistryBytes bytes;
    text = Trim(text);
    while (!text.empty()) {
        const std::size_t comma = std::min(text.find(','), text.size());
        const auto byte = HexNumber(Trim(text.substr(0, comma)), 2);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        if (comma == text.size())
            break;
        text.remove_prefix(comma + 1);
        // A comma promises another byte, so "01," is refused here; "01,,02" is refused by
        // HexNumber, which takes no empty text.
        if (Trim(text).empty())
            return std::nullopt;
    }
    return bytes;
}

// A quoted text at the start of rest, with \\ and \" unescaped; rest then holds what follows the closing quote.
std::optional<std::string> QuotedText(std::string_view &rest)
{
    if (!rest.starts_with('"'))
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return text;
        }
        if (c == '\\') {
            if (i + 1 == rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
                return std::nullopt;
            // Steps onto the escaped character, so an escaped quote is added as text and not taken
            // for the closing one.
            ++i;
        }
        text += rest[i];
    }
    return std::nullopt;
}

std::optional<RegistryValue> ValueData(std::string_view data)
{
    if (data.starts_with('"')) {
        const auto text = QuotedText(data);
        // QuotedText has moved data past the closing quote, and nothing but blanks may be left
        // there.
        if (!text || !Trim(data).empty())
            return std::nullopt;
        return RegistryValue{kRegString, RegistryBytes(text->begin(), text->end())};
    }
    data = Trim(data);
    if (data.starts_with("dword:")) {
        const auto number = HexNumber(data.substr(6), 8);
        if (!number)
            return std::nullopt;
        RegistryBytes bytes;
        // Lowest byte first, the order AppendValue expects: dword:12345678 is stored as 78 56 34
        // 12.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(*number >> shift));
        return RegistryValue{kRegDword, bytes};
    }
    // Plain "hex:" keeps this type. The "hex(" form has to be tried before it, as both begin with
    // "hex".
    RegistryValueType type = kRegBinary;
    if (data.starts_with("hex(")) {
        const std::size_t close = data.find(')');
        // The bracket cannot come before position 4, so close - 4 does not wrap. In "hex(2):" it
        // is at 5, which leaves the one digit 2.
        const auto number = close == std::string_view::npos ? std::nullopt : HexNumber(data.substr(4, close - 4), 8);
        if (!number)
            return std::nullopt;
        type = *number;
        data.remove_prefix(close + 1);
    } else if (data.starts_with("hex")) {
        data.remove_prefix(3);
    } else {
        return std::nullopt;
    }
    if (!data.starts_with(':'))
        return std::nullopt;
    const auto bytes = HexBytes(data.substr(1));
    if (!bytes)
        return std::nullopt;
    return RegistryValue{type, *bytes};
}

// A line "name"=data or @=data.
std::optional<HiveValue> ValueLine(std::string_view line)
{
    HiveValue value;
    // An @ leaves the name empty, and AppendValue writes an empty name as @.
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else {
        auto name = QuotedText(line);
        if (!name)
            return std::nullopt;
        value.name = std::move(*name);
    }
    line = Trim(line);
    if (!line.starts_with('='))
        return std::nullopt;
    auto data = ValueData(Trim(line.substr(1)));
    if (!data)
        return std::nullopt;
    value.value = std::move(*data);
    return value;
}

void AppendQuoted(std::string &out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// Text that fits between quotes on one line.
bool IsPlainText(const RegistryBytes &data)
{
    return std::ranges::none_of(data, [](std::uint8_t b) { return b == 0 || b == '\n' || b == '\r'; });
}

// The line arrives holding the name and the hex prefix. With no data it is written as it is, which
// HexBytes reads back as no bytes.
void AppendHex(std::string &out, std::string line, const RegistryBytes &data)
{
    bool lineHasBytes = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x", data[i]);
        std::string next = piece;
        if (i + 1 < data.size())
            next += ',';
        // The comma counts towards the width, the backslash does not: 74 characters and "ff," make
        // 77 and stay, 75 wrap. The first byte stays beside the name however long that is.
        if (lineHasBytes && line.size() + next.size() > kHexLineWidth) {
            out += line + "\\\n";
            line = "  ";
        }
        line += next;
        lineHasBytes = true;
    }
    out += line + "\n";
}

void AppendValue(std::string &out, const HiveValue &entry)
{
    std::string name;
    if (entry.name.empty())
        name = "@";
    else
        AppendQuoted(name, entry.name);
    name += '=';

    const RegistryValue &value = entry.value;
    // A string holding a NUL or a line break, or a dword that is not 4 bytes long, ends up in the
    // hex(type) form, which keeps its bytes exactly.
    if (value.type == kRegString && IsPlainText(value.data)) {
        out += name;
        AppendQuoted(out, std::string(value.data.begin(), value.data.end()));
        out += '\n';
    } else if (value.type == kRegDword && value.data.size() == 4) {
        char number[9];
        std::snprintf(number, sizeof number, "%02x%02x%02x%02x", value.data[3], value.data[2], value.data[1],
                      value.data[0]);
        out += name + "dword:" + number + "\n";
    } else if (value.type == kRegBinary) {
        AppendHex(out, name + "hex:", value.data);
    } else {
        // The longest text, "hex(ffffffff):", takes 14 characters and the terminator.
        char type[16];
        std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
        AppendHex(out, name + type, value.data);
    }
}

bool SamePath(const KeyPath &a, const KeyPath &b)
{
    // The prefix test alone would also accept keys below b.
    return a.size() == b.size() && StartsWithPath(a, b);
}

}  // namespace

bool Hive::KeyExists(const KeyPath &path) const
{
    return std::ranges::any_of(keys, [&](const HiveKey &key) { return StartsWithPath(key.path, path); });
}

const HiveKey *Hive::FindKey(const KeyPath &path) const
{
    const auto found = std::ranges::find_if(keys, [&](const HiveKey &key) { return SamePath(key.path, path); });
    // The pointer goes into keys, so adding a key may leave it dangling.
    return found == keys.end() ? nullptr : &*found;
}

HiveKey *Hive::FindKey(const KeyPath &path)
{
    return const_cast<HiveKey *>(std::as_const(*this).FindKey(path));
}

// An implied key counts as existing: with only A\B listed, adding A gives false and changes
// nothing.
bool Hive::AddKey(const KeyPath &path)
{
    if (KeyExists(path))
        return false;
    keys.push_back(HiveKey{path, {}});
    return true;
}

HiveKey &Hive::ListedKey(const KeyPath &path)
{
    if (HiveKey *listed = FindKey(path))
        return *listed;
    // An implied key goes before the first listed key below it, so parents stay ahead of their children.
    const auto below = std::ranges::find_if(keys, [&](const HiveKey &key) { return StartsWithPath(key.path, path); });
    // With A\B\C listed and A\B not, A\B goes in just ahead of it; with nothing below, the new key
    // goes last. Pointers into keys taken earlier may no longer hold.
    return *keys.insert(below, HiveKey{path, {}});
}

bool Hive::SetValue(const KeyPath &path, std::string_view name, const RegistryValue &value)
{
    // A line break or NUL in a name has no spelling in the text.
    if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos || !KeyExists(path))
        return false;
    // The key is known to exist by now, so ListedKey may list an implied key here but does not
    // create a new one.
    PutValue(ListedKey(path), name, value);
    return true;
}

const RegistryValue *FindValue(const HiveKey &key, std::string_view name)
{
    const auto found = std::ranges::find_if(key.values, [&](const HiveValue &v) { return SameName(v.name, name); });
    return found == key.values.end() ? nullptr : &found->value;
}

void PutValue(HiveKey &key, std::string_view name, RegistryValue value)
{
    // A match keeps its place and the spelling of its name and takes only the new data, so the
    // last of several lines for one name wins.
    const auto same = std::ranges::find_if(key.values, [&](const HiveValue &v) { return SameName(v.name, name); });
    if (same != key.values.end())
        same->value = std::move(value);
    else
        key.values.push_back(HiveValue{std::string(name), std::move(value)});
}

std::optional<Hive> ParseHive(std::string_view text)
{
    // Skips a UTF-8 byte order mark, which would keep the first line from matching a header.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    Hive hive;
    bool headerSeen = false;
    HiveKey *current = nullptr;
    for (const std::string &raw : LogicalLines(text)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.starts_with(';'))
            continue;
        // The first line that is neither blank nor a comment has to be a known header. A text with
        // no such line gives an empty Hive.
        if (!headerSeen) {
            if (std::ranges::find(kHeaders, line) == std::end(kHeaders))
                return std::nullopt;
            headerSeen = true;
        } else if (line.starts_with('[')) {
            if (!line.ends_with(']'))
                return std::nullopt;
            KeyPath path = SplitKeyPath(line.substr(1, line.size() - 2));
            if (path.empty())
                return std::nullopt;
            // A section that comes twice goes on filling the first key, so a path is listed once.
            if (hive.FindKey(path) == nullptr)
                hive.keys.push_back(HiveKey{path, {}});
            // Looked up again because push_back may have moved the keys.
            current = hive.FindKey(path);
        } else {
            auto value = ValueLine(line);
            // A value ahead of the first section has no key to go to and is refused.
            if (!value || current == nullptr)
                return std::nullopt;
            PutValue(*current, value->name, std::move(value->value));
        }
    }
    return hive;
}

std::string FormatHive(const Hive &hive)
{
    // Written whichever of the two headers was read.
    std::string out = "REGEDIT4\n";
    for (const HiveKey &key : hive.keys) {
        out += "\n[" + JoinKeyPath(key.path) + "]\n";
        for (const HiveValue &value : key.values)
            AppendValue(out, value);
    }
    return out;
}

}  // namespace hoarvale::platform
