// Reading a hive's text into keys and values, one line after the other: each line costs about its own length, and
// the keys and values listed more than once are found when the hive is made of the lines read (see Hive).
#include <algorithm>

#include "platform/base/utf8.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/text_scan.h"

namespace hoarvale::platform {

namespace {

constexpr std::string_view kHeaders[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};

bool GoesOn(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    return trimmed.ends_with('\\') && !trimmed.starts_with(';') && !trimmed.starts_with('[');
}

// The text's lines one at a time, without their line ends (a stray carriage return doubled before the line feed
// included) and blanks at both ends; a line that ends in a backslash goes on in the next one. Only a line that goes
// on is copied, so reading costs no more memory than the longest line.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text), rest_(text) {}

    // The next line, valid until the next call, and where it starts; false after the last.
    bool Next(std::string_view &line, std::size_t &start)
    {
        if (rest_.empty())
            return false;
        start = text_.size() - rest_.size();
        line = Physical();
        if (GoesOn(line)) {
            joined_.assign(line.substr(0, line.find_last_of('\\')));
            while (!rest_.empty()) {
                joined_ += Trim(Physical());
                if (!GoesOn(joined_))
                    break;
                joined_.resize(joined_.find_last_of('\\'));
            }
            line = joined_;
        }
        line = Trim(line);
        return true;
    }

    // The next line that starts with a bracket, found without reading the lines before it: only a line after one that
    // ends in a backslash, which may go on in it, is told by walking the lines.
    bool NextKey(std::string_view &line, std::size_t &start)
    {
        while (const std::optional<BracketLine> found = NextBracketLine(text_, text_.size() - rest_.size())) {
            // A line that starts with a bracket never goes on.
            if (!found->afterBackslash) {
                rest_ = text_.substr(found->start);
                start = found->start;
                line = Trim(Physical());
                return true;
            }
            // A line joined to the bracket line before it may start with a bracket itself, as a blank one ending in a
            // backslash does: that is the key line.
            while (text_.size() - rest_.size() <= found->start && Next(line, start))
                if (start == found->start || line.starts_with('['))
                    return true;
        }
        return false;
    }

private:
    std::string_view Physical()
    {
        const std::size_t end = std::min(rest_.find('\n'), rest_.size());
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(std::min(end + 1, rest_.size()));
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    }

    std::string_view text_;
    std::string_view rest_;
    std::string joined_;
};

// A quoted text at the start of rest, with \\ and \" unescaped; rest then holds what follows the closing quote.
// A backslash before any other character is that character itself, as in paths typed by hand, and a text left
// unclosed only because its last quote follows a backslash ends there ("C:\CFS\").
std::optional<std::string> QuotedText(std::string_view &rest)
{
    if (!rest.starts_with('"'))
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '"') {
            rest.remove_prefix(i + 1);
            return text;
        }
        if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"')) {
            if (rest[i + 1] == '"' && i + 2 == rest.size()) {
                rest = {};
                return text + '\\';
            }
            ++i;
        }
        text += rest[i];
    }
    return std::nullopt;
}

std::optional<RegistryValue> ValueData(std::string_view data, bool wide)
{
    if (data.starts_with('"')) {
        const auto text = QuotedText(data);
        if (!text || !Trim(data).empty())
            return std::nullopt;
        return RegistryValue{kRegString, RegistryBytes(text->begin(), text->end())};
    }
    if (data.starts_with("dword:"))
        return DwordValue(data.substr(6));
    if (!data.starts_with("hex"))
        return std::nullopt;
    data.remove_prefix(3);
    const auto type = TakeValueType(data, kRegBinary);
    // Unlike in Wine's files, no comma after the last byte.
    auto bytes = type && !Trim(data).ends_with(',') ? HexByteList(data) : std::nullopt;
    if (!bytes)
        return std::nullopt;
    // A registry editor exports the data of the text types in the file's character set.
    if (wide && IsTextType(*type) && bytes->size() % 2 == 0) {
        const std::string text = Utf16LeToUtf8(*bytes);
        bytes->assign(text.begin(), text.end());
    }
    return RegistryValue{*type, std::move(*bytes)};
}

// A line "name"=data, @=data, or "name"=- for a deletion.
std::optional<HiveValue> ValueLine(std::string_view line, bool wide)
{
    HiveValue entry;
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else if (auto name = QuotedText(line)) {
        entry.name = std::move(*name);
    } else {
        return std::nullopt;
    }
    line = Trim(line);
    if (!line.starts_with('='))
        return std::nullopt;
    const std::string_view data = Trim(line.substr(1));
    if (data == "-")
        return entry;
    entry.value = ValueData(data, wide);
    return entry.value ? std::optional(std::move(entry)) : std::nullopt;
}

// "[path]" or "[-path]", its path's names joined by single backslashes into path; none when the line is neither, or
// its path lies beyond the registry's limits, or, for a key that is listed, its first name starts with a dash. The
// limits are checked before a name is held, so a line beyond them costs nothing.
std::optional<bool> KeyLine(std::string_view line, std::string &path)
{
    if (line.size() < 2 || !line.starts_with('[') || !line.ends_with(']'))
        return std::nullopt;
    std::string_view rest = line.substr(1, line.size() - 2);
    const bool deletion = rest.starts_with('-');
    rest.remove_prefix(deletion ? 1 : 0);
    // Most paths are spelt plainly, their names joined by single backslashes, and far within the limits.
    if (rest.size() <= kMaxKeyNameLength && !rest.starts_with('\\') && !rest.ends_with('\\') &&
        rest.find("\\\\") == std::string_view::npos) {
        path.assign(rest);
        return path.empty() || (!deletion && rest.starts_with('-')) ? std::nullopt : std::optional(deletion);
    }
    path.clear();
    for (std::size_t i = 0, begin = 0, names = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != '\\')
            continue;
        const std::string_view name = rest.substr(begin, i - begin);
        begin = i + 1;
        if (name.empty())
            continue;
        // "[\-name]" lists a key that could only be written back as a deletion.
        if (++names > kMaxKeyLevels + 1 || !KeyNameFits(name) || (names == 1 && !deletion && name.starts_with('-')))
            return std::nullopt;
        path.append(names == 1 ? "" : "\\").append(name);
    }
    return path.empty() ? std::nullopt : std::optional(deletion);
}

// The text the lines are read from: UTF-16LE decoded, a byte-order mark and what tools leave at the end dropped.
std::string_view Decoded(std::string_view file, std::string &decoded)
{
    // A registry editor's own export is UTF-16LE with a byte-order mark; UTF-8 may carry a mark too.
    if (file.starts_with("\xFF\xFE")) {
        decoded = Utf16LeToUtf8({reinterpret_cast<const std::uint8_t *>(file.data() + 2), file.size() - 2});
        file = decoded;
    } else if (file.starts_with("\xEF\xBB\xBF")) {
        file.remove_prefix(3);
    }
    // Some tools end the file with NULs or an end-of-file mark (Ctrl-Z).
    return file.substr(0, file.find_last_not_of(std::string_view(" \t\r\n\0\x1A", 6)) + 1);
}

// Reads every line, or for a look-up of a key every key line and the value lines of that key and those below it; a
// look-up keeps only those key lines and the deletions of keys above it.
ParsedHive Read(std::string_view file, const std::optional<std::string> &within)
{
    std::string decoded;
    const std::string_view text = Decoded(file, decoded);
    const std::size_t budget = kMaxHiveMemoryFactor * std::max<std::size_t>(text.size(), 1024 * 1024);
    std::size_t held = 0;
    const auto fail = [&](std::size_t start, bool tooCostly = false) {
        return ParsedHive{std::nullopt,
                          1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + start, '\n')),
                          tooCostly};
    };
    Lines lines(text);
    std::string_view line;
    std::size_t start = 0;
    while (lines.Next(line, start) && (line.empty() || line.starts_with(';'))) {
    }
    if (line.empty() || line.starts_with(';'))
        return {Hive(), 0, false};
    if (std::ranges::find(kHeaders, line) == std::end(kHeaders))
        return fail(start);
    const bool wide = line == kHeaders[1];

    std::vector<HiveKey> sections;
    // Room for every key line at once, as a list that doubles as it grows could take twice that; no more than the
    // lines that fit in the budget.
    if (!within)
        sections.reserve(std::min(static_cast<std::size_t>(std::ranges::count(text, '[')), budget / kLineCost));
    std::string path;
    bool inKey = false;    // Whether a key or deletion line came yet.
    bool reading = false;  // Whether the value lines go to the last section.
    // A look-up passes the lines of other keys unread.
    while (within && !reading ? lines.NextKey(line, start) : lines.Next(line, start)) {
        if (line.empty() || line.starts_with(';'))
            continue;
        std::size_t bytes = 0;
        if (line.starts_with('[')) {
            const std::optional<bool> deletion = KeyLine(line, path);
            if (!deletion)
                return fail(start);
            inKey = true;
            const bool below = !within || IsAtOrBelow(path, *within);
            reading = below && !*deletion;
            if (!below && !(*deletion && IsAtOrBelow(*within, path)))
                continue;
            sections.push_back(HiveKey{path, {}, *deletion});
            bytes = path.size();
        } else if (!within || reading) {
            std::optional<HiveValue> value = ValueLine(line, wide);
            if (!value || !inKey)
                return fail(start);
            bytes = value->name.size() + (value->value ? value->value->data.size() : 0);
            if (reading)
                sections.back().values.push_back(std::move(*value));
        } else {
            continue;
        }
        held += bytes + kLineCost;
        if (held > budget)
            return fail(start, true);
    }
    return {Hive(std::move(sections)), 0, false};
}

}  // namespace

ParsedHive ParseHive(std::string_view text)
{
    return Read(text, std::nullopt);
}

ParsedHive ParseHiveKey(std::string_view text, const KeyPath &key)
{
    return Read(text, JoinKeyPath(key));
}

}  // namespace hoarvale::platform
