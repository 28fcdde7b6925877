#include "platform/registry/hive_lines.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/base/sysutils.h"
#include "platform/base/utf8.h"
#include "platform/registry/hive.h"
#include "platform/registry/text_scan.h"

namespace hoarvale::platform {

namespace {

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

bool GoesOn(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    return trimmed.ends_with('\\') && !trimmed.starts_with(';') && !trimmed.starts_with('[');
}

// A quoted text at the start of rest, with \\ and \" unescaped; rest then holds what follows the closing quote.
// A backslash before any other character is that character itself, as in paths typed by hand, and a text left
// unclosed only because its last quote follows a backslash ends there ("C:\CFS\").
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
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"')) {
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
    if (!type || Trim(data).ends_with(','))
        return std::nullopt;
    auto bytes = HexByteList(data);
    if (!bytes)
        return std::nullopt;
    // A registry editor exports the data of the text types in the file's character set.
    if (wide && IsTextType(*type) && bytes->size() % 2 == 0) {
        const std::string text = Utf16LeToUtf8(*bytes);
        bytes->assign(text.begin(), text.end());
    }
    return RegistryValue{*type, std::move(*bytes)};
}

}  // namespace

HiveText::HiveText(std::string_view file)
{
    // A registry editor's own export is UTF-16LE with a byte-order mark; UTF-8 may carry a mark too.
    if (file.starts_with("\xFF\xFE")) {
        decoded_ = Utf16LeToUtf8(Bytes(file.substr(2)));
        file = decoded_;
    } else if (file.starts_with("\xEF\xBB\xBF")) {
        file.remove_prefix(3);
    }
    // Some tools end the file with NULs or an end-of-file mark (Ctrl-Z).
    const std::size_t last = file.find_last_not_of(std::string_view(" \t\r\n\0\x1A", 6));
    text_ = file.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

std::size_t HiveText::LineAt(std::size_t place) const
{
    return 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + place, '\n'));
}

std::string_view LogicalLines::Physical()
{
    const std::size_t end = std::min(rest_.find('\n'), rest_.size());
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(std::min(end + 1, rest_.size()));
    while (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

bool LogicalLines::Next(Line &line)
{
    if (rest_.empty())
        return false;
    line.start = Position();
    line.text = Physical();
    if (GoesOn(line.text)) {
        joined_.assign(line.text.substr(0, line.text.find_last_of('\\')));
        while (!rest_.empty()) {
            joined_ += Trim(Physical());
            if (!GoesOn(joined_))
                break;
            joined_.resize(joined_.find_last_of('\\'));
        }
        line.text = joined_;
    }
    line.text = Trim(line.text);
    return true;
}

bool KeyLines::Next(Line &line)
{
    while (const std::optional<BracketLine> found = NextBracketLine(text_, next_)) {
        next_ = std::min(text_.find('\n', found->start), text_.size() - 1) + 1;
        // A line that starts with a bracket never goes on, so it is the physical line.
        std::string_view physical = text_.substr(found->start, next_ - found->start);
        while (physical.ends_with('\n') || physical.ends_with('\r'))
            physical.remove_suffix(1);
        if (found->afterBackslash) {
            // Whether a line goes on is told by walking from the last line known to start where it seems to.
            if (exactLine_.start == SIZE_MAX || exactLine_.start < known_) {
                exact_ = LogicalLines(text_, known_);
                exactLine_.start = known_;
            }
            while (exactLine_.start < found->start && exact_.Next(exactLine_)) {
            }
            if (exactLine_.start != found->start)
                continue;
        }
        known_ = found->start;
        line = Line{found->start, Trim(physical)};
        return true;
    }
    return false;
}

std::optional<KeyLineText> ReadKeyLine(std::string_view line)
{
    if (!line.starts_with('[') || !line.ends_with(']') || line.size() < 2)
        return std::nullopt;
    KeyLineText key;
    std::string_view inside = line.substr(1, line.size() - 2);
    key.deletion = inside.starts_with('-');
    if (key.deletion)
        inside.remove_prefix(1);
    // The whole path is checked before any of it is held, so a line beyond the limits costs nothing.
    std::size_t names = 0;
    KeyNames check(inside);
    for (std::string_view name; check.Next(name); ++names) {
        // "[\-name]" lists a key that could only be written back as a deletion.
        if (!KeyNameFits(name) || !WithinLevels(names + 1) || (names == 0 && !key.deletion && name.starts_with('-')))
            return std::nullopt;
    }
    if (names == 0)
        return std::nullopt;
    key.path = JoinKeyPath(SplitKeyPath(inside));
    return key;
}

bool KeyLineReads(std::string_view line)
{
    if (!line.starts_with('[') || !line.ends_with(']') || line.size() < 2)
        return false;
    std::string_view inside = line.substr(1, line.size() - 2);
    const bool deletion = inside.starts_with('-');
    if (deletion)
        inside.remove_prefix(1);
    // A path this short holds no name beyond the limits, nor more levels than they allow.
    if (inside.size() > kMaxKeyNameLength)
        return ReadKeyLine(line).has_value();
    const std::size_t first = inside.find_first_not_of('\\');
    return first != std::string_view::npos && (deletion || inside[first] != '-');
}

KeyRelation RelationOf(std::string_view line, std::string_view key)
{
    std::string_view inside = line.substr(1, line.size() - 2);
    if (inside.starts_with('-'))
        inside.remove_prefix(1);
    // The line's path compared with the key's a character at a time, a run of backslashes in it as one.
    std::size_t i = std::min(inside.find_first_not_of('\\'), inside.size());
    // Most lines share a long first stretch with the key, spelt alike: passed eight bytes at a time.
    std::size_t k = 0;
    while (k + 8 <= key.size() && i + 8 <= inside.size() && std::memcmp(inside.data() + i, key.data() + k, 8) == 0) {
        i += 8;
        k += 8;
    }
    // A backslash at the end of the stretch may start a run of them, which the loop below passes as one.
    if (k > 0 && key[k - 1] == '\\') {
        --i;
        --k;
    }
    for (;; ++k) {
        if (k == key.size())
            return i == inside.size() || inside[i] == '\\' ? KeyRelation::AtOrBelow : KeyRelation::Apart;
        if (i == inside.size())
            return key[k] == '\\' ? KeyRelation::Above : KeyRelation::Apart;
        if (inside[i] == '\\') {
            if (key[k] != '\\')
                return KeyRelation::Apart;
            i = std::min(inside.find_first_not_of('\\', i), inside.size());
            if (i == inside.size())
                return KeyRelation::Above;
        } else {
            if (LowerCaseChar(inside[i]) != LowerCaseChar(key[k]))
                return KeyRelation::Apart;
            ++i;
        }
    }
}

std::optional<ValueLineText> ReadValueLine(std::string_view line, bool wide)
{
    ValueLineText entry;
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else {
        auto name = QuotedText(line);
        if (!name)
            return std::nullopt;
        entry.name = std::move(*name);
    }
    line = Trim(line);
    if (!line.starts_with('='))
        return std::nullopt;
    const std::string_view data = Trim(line.substr(1));
    if (data == "-")
        return entry;
    entry.value = ValueData(data, wide);
    if (!entry.value)
        return std::nullopt;
    return entry;
}

}  // namespace hoarvale::platform
