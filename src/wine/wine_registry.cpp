#include "wine/wine_registry.h"

#include <algorithm>
#include <utility>

#include "platform/registry/text_scan.h"

namespace hoarvale::platform {

namespace {

// The file's lines one at a time, without their line ends.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : rest_(text) {}

    bool Next(std::string_view &line)
    {
        if (rest_.empty())
            return false;
        const std::size_t end = std::min(rest_.find('\n'), rest_.size());
        line = rest_.substr(0, end);
        rest_.remove_prefix(std::min(end + 1, rest_.size()));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        return true;
    }

private:
    std::string_view rest_;
};

// Builds UTF-8 text from UTF-16 code units and whole characters, pairing surrogates as they come.
class TextBuilder {
public:
    void Unit(std::uint32_t unit)
    {
        if (unit >= 0xDC00 && unit <= 0xDFFF && high_) {
            Append(0x10000 + ((*high_ - 0xD800) << 10) + (unit - 0xDC00));
            high_.reset();
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            FlushHigh();
            high_ = unit;
        } else {
            Character(unit >= 0xDC00 && unit <= 0xDFFF ? kReplacement : unit);
        }
    }

    void Character(char32_t c)
    {
        FlushHigh();
        Append(c);
    }

    std::string Take()
    {
        FlushHigh();
        return std::move(text_);
    }

private:
    void Append(char32_t c) { AppendUtf8(text_, c); }

    void FlushHigh()
    {
        if (high_)
            Append(kReplacement);
        high_.reset();
    }

    std::string text_;
    std::optional<char32_t> high_;
};

// The character a backslash escape stands for, read from just after the backslash.
void TakeEscape(std::string_view &rest, TextBuilder &text)
{
    const char c = rest[0];
    constexpr std::pair<char, char> kControls[] = {{'a', '\a'}, {'b', '\b'}, {'e', '\x1b'}, {'f', '\f'},
                                                   {'n', '\n'}, {'r', '\r'}, {'t', '\t'},   {'v', '\v'}};
    const auto control = std::ranges::find(kControls, c, &std::pair<char, char>::first);
    if (control != std::end(kControls)) {
        rest.remove_prefix(1);
        text.Character(static_cast<char32_t>(control->second));
    } else if (c == 'x') {
        rest.remove_prefix(1);
        // Without a digit after it, "\x" is a plain x.
        const auto unit = TakeHex(rest, 4);
        if (unit)
            text.Unit(*unit);
        else
            text.Character('x');
    } else if (c >= '0' && c <= '7') {
        std::uint32_t unit = 0;
        for (int digits = 0; digits < 3 && !rest.empty() && rest[0] >= '0' && rest[0] <= '7'; ++digits) {
            unit = unit * 8 + static_cast<std::uint32_t>(rest[0] - '0');
            rest.remove_prefix(1);
        }
        text.Unit(unit);
    } else {
        // Any other character stands for itself: \\, \", \] and the like.
        text.Character(TakeUtf8(rest));
    }
}

// An escaped text up to the first unescaped end character, which rest is then past; none when the line ends first.
std::optional<std::string> TakeEscapedText(std::string_view &rest, char end)
{
    TextBuilder text;
    while (!rest.empty()) {
        if (rest[0] == end) {
            rest.remove_prefix(1);
            return text.Take();
        }
        if (rest[0] == '\\') {
            rest.remove_prefix(1);
            if (rest.empty())
                return std::nullopt;
            TakeEscape(rest, text);
        } else {
            text.Character(TakeUtf8(rest));
        }
    }
    return std::nullopt;
}

RegistryBytes BytesOf(std::string_view text)
{
    return RegistryBytes(text.begin(), text.end());
}

// A quoted text and nothing after it.
std::optional<RegistryValue> QuotedValue(std::string_view data, RegistryValueType type)
{
    if (!data.starts_with('"'))
        return std::nullopt;
    data.remove_prefix(1);
    const auto text = TakeEscapedText(data, '"');
    if (!text || !Trim(data).empty())
        return std::nullopt;
    return RegistryValue{type, BytesOf(*text)};
}

// Comma-separated bytes; a line ending in a backslash goes on in the next one.
std::optional<RegistryBytes> HexBytes(std::string_view data, LineCursor &lines)
{
    std::string joined;
    std::string_view line = data;
    for (;;) {
        line = Trim(line);
        if (!line.ends_with('\\')) {
            joined += line;
            break;
        }
        line.remove_suffix(1);
        joined += line;
        if (!lines.Next(line))
            break;
    }
    return HexByteList(joined);
}

std::optional<RegistryValue> ValueData(std::string_view data, LineCursor &lines)
{
    if (data.starts_with('"'))
        return QuotedValue(data, kRegString);
    if (data.starts_with("dword:"))
        return DwordValue(data.substr(6));
    const bool quoted = data.starts_with("str");
    if (!quoted && !data.starts_with("hex"))
        return std::nullopt;
    data.remove_prefix(3);
    const auto type = TakeValueType(data, quoted ? kRegString : kRegBinary);
    if (!type)
        return std::nullopt;
    if (quoted)
        return QuotedValue(data, *type);
    auto bytes = HexBytes(data, lines);
    if (!bytes)
        return std::nullopt;
    if (IsTextType(*type))
        return RegistryValue{*type, BytesOf(Utf16LeToUtf8(*bytes))};
    return RegistryValue{*type, std::move(*bytes)};
}

// A line "name"=data or @=data; continuation lines of hex data are taken from lines.
std::optional<HiveValue> ValueLine(std::string_view line, LineCursor &lines)
{
    HiveValue value;
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else {
        line.remove_prefix(1);
        auto name = TakeEscapedText(line, '"');
        if (!name)
            return std::nullopt;
        value.name = std::move(*name);
    }
    line = TrimLeft(line);
    if (!line.starts_with('='))
        return std::nullopt;
    auto data = ValueData(TrimLeft(line.substr(1)), lines);
    if (!data)
        return std::nullopt;
    value.value = std::move(*data);
    return value;
}

// "[Software\\Maker] 1234567890": the key's path; the time after it is of no use here.
std::optional<KeyPath> KeyLine(std::string_view line)
{
    line.remove_prefix(1);
    const auto name = TakeEscapedText(line, ']');
    if (!name)
        return std::nullopt;
    KeyPath path = SplitKeyPath(*name);
    if (path.empty())
        return std::nullopt;
    return path;
}

}  // namespace

const HiveKey *WineRegistry::FindKey(const KeyPath &path) const
{
    const std::optional<std::size_t> place = index_.PlaceOf(path);
    return place ? &keys_[*place] : nullptr;
}

HiveKey &WineRegistry::ListKey(const KeyPath &path)
{
    const KeyIndex::Node node = index_.Add(path);
    if (const std::optional<std::size_t> place = index_.Place(node))
        return keys_[*place];
    index_.SetPlace(node, keys_.size());
    return keys_.emplace_back(HiveKey{node, {}});
}

std::optional<WineRegistry> ParseWineRegistry(std::string_view text, const WineKeyFilter &keep)
{
    LineCursor lines(text);
    std::string_view line;
    if (!lines.Next(line) || line != kWineRegistryHeader)
        return std::nullopt;
    WineRegistry registry;
    // Valid until the next key line, the only place that lists keys.
    HiveKey *current = nullptr;
    while (lines.Next(line)) {
        line = TrimLeft(line);
        if (line.starts_with('[')) {
            current = nullptr;
            std::optional<KeyPath> path = KeyLine(line);
            if (path && (!keep || keep(*path)))
                current = &registry.ListKey(*path);
        } else if (line.starts_with('"') || line.starts_with('@')) {
            std::optional<HiveValue> value = ValueLine(line, lines);
            if (value && current != nullptr)
                PutValue(*current, value->name, std::move(value->value));
        }
        // Blank lines, ";" comments, "#" options ("#arch=win64", "#time=...") and unknown lines are skipped.
    }
    return registry;
}

}  // namespace hoarvale::platform
