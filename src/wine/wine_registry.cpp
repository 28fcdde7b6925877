#include "wine/wine_registry.h"

#include <algorithm>
#include <utility>

#include "platform/base/sysutils.h"
#include "platform/base/utf8.h"
#include "platform/registry/text_scan.h"

namespace hoarvale::wine {

using namespace platform;

namespace {

// The file's lines one at a time, without their line ends.
class LineCursor {
public:
    LineCursor(std::string_view text, std::size_t from) : size_(text.size()), rest_(text.substr(from)) {}

    // Where the next line starts.
    std::size_t Position() const { return size_ - rest_.size(); }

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
    std::size_t size_;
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

// A line as Wine reads it: a key line, a value line with the lines its hex data goes on in, or another line.
struct Entry {
    enum Kind { Key, Value, Other } kind = Other;
    std::size_t start = 0;
    std::string_view line;  // Of a key, without the blanks before it.
    std::optional<HiveValue> value;
};

bool NextEntry(LineCursor &lines, Entry &entry)
{
    entry.start = lines.Position();
    std::string_view line;
    if (!lines.Next(line))
        return false;
    line = TrimLeft(line);
    entry.kind = line.starts_with('[') ? Entry::Key : Entry::Other;
    entry.line = line;
    // Blank lines, ";" comments, "#" options ("#arch=win64", "#time=...") and unknown lines are skipped.
    if (line.starts_with('"') || line.starts_with('@')) {
        entry.kind = Entry::Value;
        entry.value = ValueLine(line, lines);
    }
    return true;
}

// The keys read so far; a value goes to the key listed last, when it is kept.
class WineReader {
public:
    explicit WineReader(WineKeyFilter keep) : keep_(std::move(keep)) {}

    bool Key(std::string_view line)
    {
        const std::optional<KeyPath> path = KeyLine(line);
        current_ = path && (!keep_ || keep_(*path));
        if (current_)
            sections_.push_back(HiveKey{JoinKeyPath(*path), {}});
        return current_;
    }

    void Value(std::optional<HiveValue> &value)
    {
        if (value && current_)
            sections_.back().values.push_back(std::move(*value));
    }

    Hive Take() { return Hive(std::move(sections_)); }

private:
    WineKeyFilter keep_;
    std::vector<HiveKey> sections_;
    bool current_ = false;
};

// Whether a key line may name the key of that path (names joined by single backslashes), told without reading it
// into a path: false only for a line that names another key. Only doubled backslashes are read as escapes here;
// a line with any other escape, or with bytes beyond ASCII, which would read as other characters, may name it.
bool MayName(std::string_view line, std::string_view key)
{
    std::size_t k = 0;
    bool separated = true;  // Just after the bracket or a backslash: more backslashes make no name.
    for (std::size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ']')
            return k == key.size();
        if (c == '\\') {
            if (i + 1 >= line.size() || line[i + 1] != '\\')
                return true;
            ++i;
            // A run of backslashes at the end makes no name either.
            if (!separated && k < key.size()) {
                if (key[k] != '\\')
                    return false;
                ++k;
            }
            separated = true;
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
        if (k == key.size() || LowerCaseChar(c) != LowerCaseChar(key[k]))
            return false;
        ++k;
        separated = false;
    }
    return true;
}

// Where the lines after the header start; none without the header.
std::optional<std::size_t> Body(std::string_view text)
{
    LineCursor lines(text, 0);
    std::string_view line;
    if (!lines.Next(line) || line != kWineRegistryHeader)
        return std::nullopt;
    return lines.Position();
}

}  // namespace

std::optional<Hive> ParseWineRegistry(std::string_view text, const WineKeyFilter &keep)
{
    const std::optional<std::size_t> body = Body(text);
    if (!body)
        return std::nullopt;
    WineReader reader(keep);
    LineCursor lines(text, *body);
    for (Entry entry; NextEntry(lines, entry);) {
        if (entry.kind == Entry::Key)
            reader.Key(entry.line);
        else if (entry.kind == Entry::Value)
            reader.Value(entry.value);
    }
    return reader.Take();
}

std::optional<Hive> ReadWineKeys(std::string_view text, const std::vector<KeyPath> &keys)
{
    const std::optional<std::size_t> body = Body(text);
    if (!body)
        return std::nullopt;
    WineReader reader([&](const KeyPath &path) {
        return std::ranges::any_of(keys, [&](const KeyPath &key) { return std::ranges::equal(key, path, SameText); });
    });
    std::vector<std::string> joined;
    for (const KeyPath &key : keys)
        joined.push_back(JoinKeyPath(key));
    // Key lines are found by their brackets; only a line after one ending in a backslash, which hex data may go on
    // in, is told by reading the lines from the last key line before it.
    LineCursor exact(text, *body);
    Entry exactEntry;
    exactEntry.start = SIZE_MAX;
    std::size_t known = *body;
    for (std::size_t next = *body; const std::optional<BracketLine> found = NextBracketLine(text, next);) {
        next = std::min(text.find('\n', found->start), text.size() - 1) + 1;
        if (found->afterBackslash) {
            if (exactEntry.start == SIZE_MAX || exactEntry.start < known) {
                exact = LineCursor(text, known);
                exactEntry.start = known;
            }
            while (exactEntry.start < found->start && NextEntry(exact, exactEntry)) {
            }
            if (exactEntry.start != found->start)
                continue;
        }
        known = found->start;
        LineCursor line(text, found->start);
        Entry key;
        NextEntry(line, key);
        if (std::ranges::none_of(joined, [&](const std::string &path) { return MayName(key.line, path); }) ||
            !reader.Key(key.line))
            continue;
        for (Entry entry; NextEntry(line, entry) && entry.kind != Entry::Key;) {
            if (entry.kind == Entry::Value)
                reader.Value(entry.value);
        }
    }
    return reader.Take();
}

}  // namespace hoarvale::wine
