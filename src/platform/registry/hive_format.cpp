#include "platform/registry/hive_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <utility>

#include "platform/base/sysutils.h"
#include "platform/registry/text_scan.h"

namespace hoarvale::platform {

namespace {

constexpr std::string_view kHeaders[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};
constexpr std::size_t kHexLineWidth = 77;

struct Line {
    std::size_t number = 0;  // Where it starts in the file, counted from 1.
    std::string text;
};

// The file's lines without their line ends (a stray carriage return doubled before the line feed included); a line
// that ends in a backslash goes on in the next one.
std::vector<Line> LogicalLines(std::string_view text)
{
    std::vector<Line> lines;
    bool continues = false;
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        if (continues)
            lines.back().text += Trim(line);
        else
            lines.push_back(Line{number, std::string(line)});
        std::string &whole = lines.back().text;
        const std::string_view trimmed = Trim(whole);
        continues = trimmed.ends_with('\\') && !trimmed.starts_with(';') && !trimmed.starts_with('[');
        if (continues)
            whole.resize(whole.find_last_of('\\'));
    }
    return lines;
}

std::span<const std::uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// "01,ff,..." with nothing at all standing for no bytes; unlike in Wine's files, no comma after the last byte.
std::optional<RegistryBytes> HexBytes(std::string_view text)
{
    if (Trim(text).ends_with(','))
        return std::nullopt;
    return HexByteList(text);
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

std::optional<RegistryValue> ValueData(std::string_view data, bool wideStrings)
{
    if (data.starts_with('"')) {
        const auto text = QuotedText(data);
        if (!text || !Trim(data).empty())
            return std::nullopt;
        return RegistryValue{kRegString, RegistryBytes(text->begin(), text->end())};
    }
    data = Trim(data);
    if (data.starts_with("dword:"))
        return DwordValue(data.substr(6));
    if (!data.starts_with("hex"))
        return std::nullopt;
    data.remove_prefix(3);
    const auto type = TakeValueType(data, kRegBinary);
    if (!type)
        return std::nullopt;
    auto bytes = HexBytes(data);
    if (!bytes)
        return std::nullopt;
    // A registry editor exports the data of the text types in the file's character set.
    if (wideStrings && IsTextType(*type) && bytes->size() % 2 == 0) {
        const std::string text = Utf16LeToUtf8(*bytes);
        bytes->assign(text.begin(), text.end());
    }
    return RegistryValue{*type, std::move(*bytes)};
}

struct ValueEntry {
    std::string name;
    std::optional<RegistryValue> value;  // None for a deletion ("name"=-).
};

// A line "name"=data or @=data.
std::optional<ValueEntry> ValueLine(std::string_view line, bool wideStrings)
{
    ValueEntry entry;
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
    entry.value = ValueData(data, wideStrings);
    if (!entry.value)
        return std::nullopt;
    return entry;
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

void AppendHex(std::string &out, std::string line, const RegistryBytes &data)
{
    bool lineHasBytes = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x", data[i]);
        std::string next = piece;
        if (i + 1 < data.size())
            next += ',';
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
        char type[16];
        std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
        AppendHex(out, name + type, value.data);
    }
}

bool HasSpelling(std::string_view name)
{
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// A key path that the text gives back as it is: no name empty or holding a backslash, which would split it
// differently, and no first name starting with a dash, which would make its line a deletion.
bool HasSpelling(const KeyPath &path)
{
    return !path.empty() && !path.front().starts_with('-') && std::ranges::all_of(path, [](const std::string &name) {
        return !name.empty() && name.find('\\') == std::string::npos && HasSpelling(name);
    });
}

// Collects a hive line by line. Each line costs about its own length, however many keys and values came before:
// keys and values are found through indexes, and deletions are only noted, to be applied once at the end.
class HiveBuilder {
public:
    // "[path]" or "[-path]"; false when the line is neither.
    bool KeyLine(std::string_view line, std::size_t number)
    {
        if (!line.ends_with(']'))
            return false;
        std::string_view inside = line.substr(1, line.size() - 2);
        const bool deletion = inside.starts_with('-');
        if (deletion)
            inside.remove_prefix(1);
        KeyPath path = SplitKeyPath(inside);
        // "[\-name]" lists a key that could only be written back as a deletion.
        if (path.empty() || (!deletion && path.front().starts_with('-')))
            return false;
        const KeyIndex::Node node = index_.Add(path);
        deletedAt_.resize(index_.Size(), 0);
        current_.reset();
        if (deletion) {
            deletedAt_[node] = number;
            deletions_ = true;
            return true;
        }
        if (const auto listed = index_.Place(node)) {
            Draft &draft = drafts_[*listed];
            if (!DeletedSince(draft)) {
                current_ = *listed;
                return true;
            }
            draft.dropped = true;
        }
        Draft &draft = drafts_.emplace_back();
        draft.key.path = std::move(path);
        draft.listedAt = number;
        draft.node = node;
        current_ = drafts_.size() - 1;
        index_.SetPlace(node, *current_);
        return true;
    }

    // A value of the key listed last; false when no key was listed before it. Values under a deleted key go
    // with it.
    bool Value(ValueEntry entry)
    {
        if (!current_)
            return deletions_;
        Draft &draft = drafts_[*current_];
        std::string folded = LowerCase(entry.name);
        const auto found = draft.valueAt.find(folded);
        if (!entry.value) {
            if (found != draft.valueAt.end()) {
                draft.removed[found->second] = true;
                draft.valueAt.erase(found);
            }
        } else if (found != draft.valueAt.end()) {
            draft.key.values[found->second].value = std::move(*entry.value);
        } else {
            draft.valueAt.emplace(std::move(folded), draft.key.values.size());
            draft.key.values.push_back(HiveValue{std::move(entry.name), std::move(*entry.value)});
            draft.removed.push_back(false);
        }
        return true;
    }

    Hive Finish()
    {
        std::vector<HiveKey> keys;
        for (Draft &draft : drafts_) {
            if (draft.dropped || DeletedSince(draft))
                continue;
            HiveKey &key = keys.emplace_back(HiveKey{std::move(draft.key.path), {}});
            for (std::size_t i = 0; i < draft.key.values.size(); ++i)
                if (!draft.removed[i])
                    key.values.push_back(std::move(draft.key.values[i]));
        }
        return Hive(std::move(keys));
    }

private:
    struct Draft {
        HiveKey key;
        std::size_t listedAt = 0;  // The line that listed it.
        KeyIndex::Node node = KeyIndex::kRoot;
        bool dropped = false;  // Deleted, and listed again later as a new key.
        std::unordered_map<std::string, std::size_t> valueAt;
        std::vector<bool> removed;
    };

    // Whether the key, or a key above it, was deleted after the key was listed. Walking up the index costs one step
    // a level, where comparing the paths of the parents would cost their lengths.
    bool DeletedSince(const Draft &draft) const
    {
        if (!deletions_)
            return false;
        for (KeyIndex::Node node = draft.node; node != KeyIndex::kRoot; node = index_.Parent(node))
            if (deletedAt_[node] > draft.listedAt)
                return true;
        return false;
    }

    std::vector<Draft> drafts_;
    KeyIndex index_;                      // Each listed key's place: the draft that holds the key now.
    std::vector<std::size_t> deletedAt_;  // Of each node: the line of its path's last deletion, 0 for none.
    bool deletions_ = false;
    std::optional<std::size_t> current_;
};

}  // namespace

Hive::Hive(std::vector<HiveKey> keys) : keys_(std::move(keys))
{
    Index();
}

void Hive::Index()
{
    index_ = KeyIndex();
    for (std::size_t i = 0; i < keys_.size(); ++i)
        index_.SetPlace(index_.Add(keys_[i].path), i);
}

bool Hive::KeyExists(const KeyPath &path) const
{
    return path.empty() ? !keys_.empty() : index_.Find(path).has_value();
}

const HiveKey *Hive::FindKey(const KeyPath &path) const
{
    const std::optional<std::size_t> place = index_.PlaceOf(path);
    return place ? &keys_[*place] : nullptr;
}

bool Hive::AddKey(const KeyPath &path)
{
    if (!HasSpelling(path) || KeyExists(path))
        return false;
    keys_.push_back(HiveKey{path, {}});
    index_.SetPlace(index_.Add(path), keys_.size() - 1);
    return true;
}

HiveKey &Hive::ListedKey(const KeyPath &path)
{
    if (const std::optional<std::size_t> place = index_.PlaceOf(path))
        return keys_[*place];
    // An implied key goes before the first listed key below it, so parents stay ahead of their children.
    const auto below = std::ranges::find_if(keys_, [&](const HiveKey &key) { return StartsWithPath(key.path, path); });
    const std::size_t place = static_cast<std::size_t>(below - keys_.begin());
    keys_.insert(below, HiveKey{path, {}});
    Index();
    return keys_[place];
}

bool Hive::SetValue(const KeyPath &path, std::string_view name, const RegistryValue &value)
{
    if (!HasSpelling(name) || !KeyExists(path))
        return false;
    PutValue(ListedKey(path), name, value);
    return true;
}

const RegistryValue *FindValue(const HiveKey &key, std::string_view name)
{
    const auto found = std::ranges::find_if(key.values, [&](const HiveValue &v) { return SameText(v.name, name); });
    return found == key.values.end() ? nullptr : &found->value;
}

void PutValue(HiveKey &key, std::string_view name, RegistryValue value)
{
    const auto same = std::ranges::find_if(key.values, [&](const HiveValue &v) { return SameText(v.name, name); });
    if (same != key.values.end())
        same->value = std::move(value);
    else
        key.values.push_back(HiveValue{std::string(name), std::move(value)});
}

ParsedHive ParseHive(std::string_view text)
{
    // A registry editor's own export is UTF-16LE with a byte-order mark; UTF-8 may carry a mark too.
    std::string wide;
    if (text.starts_with("\xFF\xFE")) {
        wide = Utf16LeToUtf8(Bytes(text.substr(2)));
        text = wide;
    } else if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    // Some tools end the file with NULs or an end-of-file mark (Ctrl-Z).
    const std::size_t last = text.find_last_not_of(std::string_view(" \t\r\n\0\x1A", 6));
    text = text.substr(0, last == std::string_view::npos ? 0 : last + 1);

    HiveBuilder builder;
    std::optional<bool> wideStrings;  // Known once the header is read.
    for (const Line &raw : LogicalLines(text)) {
        const std::string_view line = Trim(raw.text);
        if (line.empty() || line.starts_with(';'))
            continue;
        bool read = false;
        if (!wideStrings) {
            read = std::ranges::find(kHeaders, line) != std::end(kHeaders);
            wideStrings = line == kHeaders[1];
        } else if (line.starts_with('[')) {
            read = builder.KeyLine(line, raw.number);
        } else if (auto entry = ValueLine(line, *wideStrings)) {
            read = builder.Value(std::move(*entry));
        }
        if (!read)
            return {std::nullopt, raw.number};
    }
    return {builder.Finish(), 0};
}

std::string FormatHive(const Hive &hive)
{
    std::string out = "REGEDIT4\n";
    for (const HiveKey &key : hive.Keys()) {
        out += "\n[" + JoinKeyPath(key.path) + "]\n";
        for (const HiveValue &value : key.values)
            AppendValue(out, value);
    }
    return out;
}

}  // namespace hoarvale::platform
