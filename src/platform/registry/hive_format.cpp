#include "platform/registry/hive_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <unordered_set>
#include <utility>

#include "platform/base/sysutils.h"
#include "platform/registry/text_scan.h"

namespace hoarvale::platform {

namespace {

constexpr std::string_view kHeaders[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};
constexpr std::size_t kHexLineWidth = 77;

struct Line {
    std::size_t number = 0;  // Where it starts in the file, counted from 1.
    std::string_view text;
};

// The file's lines one at a time, without their line ends (a stray carriage return doubled before the line feed
// included); a line that ends in a backslash goes on in the next one. Only a line that goes on is copied, so reading
// costs no more memory than the longest line.
class LogicalLines {
public:
    explicit LogicalLines(std::string_view text) : rest_(text) {}

    // The next line, valid until the next call; false after the last.
    bool Next(Line &line)
    {
        if (rest_.empty())
            return false;
        line.number = number_ + 1;
        line.text = Physical();
        if (!GoesOn(line.text))
            return true;
        joined_.assign(line.text.substr(0, line.text.find_last_of('\\')));
        while (!rest_.empty()) {
            joined_ += Trim(Physical());
            if (!GoesOn(joined_))
                break;
            joined_.resize(joined_.find_last_of('\\'));
        }
        line.text = joined_;
        return true;
    }

private:
    std::string_view Physical()
    {
        const std::size_t end = std::min(rest_.find('\n'), rest_.size());
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(std::min(end + 1, rest_.size()));
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        ++number_;
        return line;
    }

    static bool GoesOn(std::string_view line)
    {
        const std::string_view trimmed = Trim(line);
        return trimmed.ends_with('\\') && !trimmed.starts_with(';') && !trimmed.starts_with('[');
    }

    std::string_view rest_;
    std::size_t number_ = 0;
    std::string joined_;
};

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

// Whether a key of that many names, the root's first, lies within the registry's limits.
bool WithinLevels(std::size_t names)
{
    return names <= kMaxKeyLevels + 1;
}

// A key path that the text gives back as it is: no name empty or holding a backslash, which would split it
// differently, and no first name starting with a dash, which would make its line a deletion. Only a path within the
// registry's limits is read back.
bool HasSpelling(const KeyPath &path)
{
    return !path.empty() && WithinLevels(path.size()) && !path.front().starts_with('-') &&
           std::ranges::all_of(path, [](const std::string &name) {
               return !name.empty() && name.find('\\') == std::string::npos && HasSpelling(name) && KeyNameFits(name);
           });
}

// Collects a hive line by line. Each line costs about its own length, however many keys and values came before:
// keys and values are found through indexes, and deletions are only noted, to be applied once at the end. A key
// costs a few words beyond its names, held once in the index, and its values.
class HiveBuilder {
public:
    // "[path]" or "[-path]"; false when the line is neither, or its path lies beyond the registry's limits.
    bool KeyLine(std::string_view line, std::size_t number)
    {
        if (!line.ends_with(']'))
            return false;
        std::string_view inside = line.substr(1, line.size() - 2);
        const bool deletion = inside.starts_with('-');
        if (deletion)
            inside.remove_prefix(1);
        // "[\-name]" lists a key that could only be written back as a deletion.
        const std::optional<KeyIndex::Node> found = AddPath(inside, !deletion);
        if (!found)
            return false;
        const KeyIndex::Node node = *found;
        current_.reset();
        if (deletion) {
            deletedAt_.resize(index_.Size(), 0);
            deletedAt_[node] = number;
            return true;
        }
        if (const auto listed = index_.Place(node)) {
            if (!DeletedSince(*listed)) {
                current_ = *listed;
                return true;
            }
            listedAt_[*listed] = kDropped;
        }
        drafts_.push_back(HiveKey{node, {}});
        listedAt_.push_back(number);
        current_ = drafts_.size() - 1;
        index_.SetPlace(node, *current_);
        return true;
    }

    // A value of the key listed last; false when no key was listed before it. Values under a deleted key go
    // with it.
    bool Value(ValueEntry entry)
    {
        if (!current_)
            return !deletedAt_.empty();
        const std::size_t draft = *current_;
        std::vector<HiveValue> &values = drafts_[draft].values;
        const std::optional<std::size_t> found = ValueAt(draft, entry.name);
        if (!entry.value) {
            if (found) {
                removed_.insert(ValueMark(draft, *found));
            }
        } else if (found) {
            valueBytes_ -= HeapBytes(values[*found].value.data);
            valueBytes_ += HeapBytes(entry.value->data);
            values[*found].value = std::move(*entry.value);
        } else {
            const std::size_t room = values.capacity();
            values.push_back(HiveValue{std::move(entry.name), std::move(*entry.value)});
            valueBytes_ += (values.capacity() - room) * sizeof(HiveValue) + HeapBytes(values.back().name) +
                           HeapBytes(values.back().value.data);
            IndexValue(draft, values.size() - 1);
        }
        return true;
    }

    // The bytes the keys and values read so far have taken from the heap, counted from what each holds.
    std::size_t HeldBytes() const
    {
        return index_.HeldBytes() + drafts_.capacity() * sizeof(HiveKey) +
               (listedAt_.capacity() + deletedAt_.capacity()) * sizeof(std::size_t) +
               valueSlots_.capacity() * sizeof(ValueSlot) + removed_.bucket_count() * sizeof(void *) +
               removed_.size() * kSetEntryBytes + valueBytes_;
    }

    Hive Finish()
    {
        if (deletedAt_.empty() && removed_.empty())
            return Hive(std::move(index_), std::move(drafts_));
        // Only the names of the keys that are kept stay in the hive's index.
        KeyIndex kept;
        std::vector<KeyIndex::Node> keptAs(index_.Size(), kNotKept);
        keptAs[KeyIndex::kRoot] = KeyIndex::kRoot;
        std::vector<HiveKey> keys;
        for (std::size_t d = 0; d < drafts_.size(); ++d) {
            if (listedAt_[d] == kDropped || DeletedSince(d))
                continue;
            const KeyIndex::Node node = Keep(drafts_[d].node, kept, keptAs);
            HiveKey &key = keys.emplace_back(HiveKey{node, {}});
            std::vector<HiveValue> &values = drafts_[d].values;
            for (std::size_t i = 0; i < values.size(); ++i)
                if (!removed_.contains(ValueMark(d, i)))
                    key.values.push_back(std::move(values[i]));
            values = {};
        }
        return Hive(std::move(kept), std::move(keys));
    }

private:
    // Keys with no more values than this find them by comparing names; only keys with more index them.
    static constexpr std::size_t kFewValues = 8;
    static constexpr KeyIndex::Node kNotKept = UINT32_MAX;
    // The line a key was listed on when it was deleted and listed again later as a new key.
    static constexpr std::size_t kDropped = 0;

    // A value of a key with many of them in the table that finds them by name. A value deleted stays in its slot,
    // and a search passes it.
    struct ValueSlot {
        std::uint32_t draft = kFreeSlot;
        std::uint32_t value = 0;
    };
    static constexpr std::uint32_t kFreeSlot = UINT32_MAX;
    // What an entry of a hash set of numbers takes: its link, its number and the allocator's own words.
    static constexpr std::size_t kSetEntryBytes = 32;

    // The bytes a string or a vector has taken from the heap beyond itself, the allocator's own words included.
    static std::size_t HeapBytes(const std::string &text)
    {
        return text.capacity() > std::string().capacity() ? text.capacity() + 1 + kAllocationBytes : 0;
    }
    static std::size_t HeapBytes(const RegistryBytes &bytes)
    {
        return bytes.capacity() > 0 ? bytes.capacity() + kAllocationBytes : 0;
    }
    static constexpr std::size_t kAllocationBytes = 16;

    static std::uint64_t ValueMark(std::size_t draft, std::size_t value)
    {
        return (std::uint64_t{draft} << 32) | value;
    }

    // The node of a key line's path, added when new; none when the path is empty or beyond the registry's limits,
    // or, for a key that is listed, when it starts with a dash. The whole path is checked before any of it is
    // added, so a line beyond the limits costs nothing.
    std::optional<KeyIndex::Node> AddPath(std::string_view path, bool listed)
    {
        std::size_t names = 0;
        KeyNames check(path);
        for (std::string_view name; check.Next(name); ++names)
            if (!KeyNameFits(name) || !WithinLevels(names + 1) || (names == 0 && listed && name.starts_with('-')))
                return std::nullopt;
        if (names == 0)
            return std::nullopt;
        KeyIndex::Node node = KeyIndex::kRoot;
        KeyNames add(path);
        for (std::string_view name; add.Next(name);)
            node = index_.Add(node, name);
        return node;
    }

    std::optional<std::size_t> ValueAt(std::size_t draft, std::string_view name) const
    {
        const std::vector<HiveValue> &values = drafts_[draft].values;
        if (values.size() > kFewValues) {
            const std::size_t mask = valueSlots_.size() - 1;
            for (std::size_t slot = FirstValueSlot(draft, name);; slot = (slot + 1) & mask) {
                const ValueSlot &held = valueSlots_[slot];
                if (held.draft == kFreeSlot)
                    return std::nullopt;
                if (held.draft == draft && SameText(values[held.value].name, name) &&
                    !removed_.contains(ValueMark(draft, held.value)))
                    return held.value;
            }
        }
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!removed_.contains(ValueMark(draft, i)) && SameText(values[i].name, name))
                return i;
        return std::nullopt;
    }

    // Indexes the value just added, and on the key's first value beyond kFewValues the values before it.
    void IndexValue(std::size_t draft, std::size_t added)
    {
        const std::vector<HiveValue> &values = drafts_[draft].values;
        if (values.size() <= kFewValues)
            return;
        const std::size_t first = values.size() == kFewValues + 1 ? 0 : added;
        for (std::size_t i = first; i <= added; ++i)
            if (!removed_.contains(ValueMark(draft, i)))
                PutValueSlot(ValueSlot{static_cast<std::uint32_t>(draft), static_cast<std::uint32_t>(i)});
    }

    std::size_t FirstValueSlot(std::size_t draft, std::string_view name) const
    {
        return static_cast<std::size_t>(KeyIndex::Hash(static_cast<KeyIndex::Node>(draft), name)) &
               (valueSlots_.size() - 1);
    }

    // Adds the value to the table, which grows to keep at most three quarters of it taken.
    void PutValueSlot(ValueSlot value)
    {
        if ((valuesIndexed_ + 1) * 4 > valueSlots_.size() * 3) {
            std::vector<ValueSlot> old =
                std::exchange(valueSlots_, std::vector<ValueSlot>(std::max<std::size_t>(64, valueSlots_.size() * 2)));
            for (const ValueSlot &held : old)
                if (held.draft != kFreeSlot)
                    PlaceValueSlot(held);
        }
        PlaceValueSlot(value);
        ++valuesIndexed_;
    }

    void PlaceValueSlot(ValueSlot value)
    {
        const std::size_t mask = valueSlots_.size() - 1;
        std::size_t slot = FirstValueSlot(value.draft, drafts_[value.draft].values[value.value].name);
        while (valueSlots_[slot].draft != kFreeSlot)
            slot = (slot + 1) & mask;
        valueSlots_[slot] = value;
    }

    // The node in the kept index of a node of this one, added with its parents when new.
    KeyIndex::Node Keep(KeyIndex::Node node, KeyIndex &kept, std::vector<KeyIndex::Node> &keptAs) const
    {
        std::vector<KeyIndex::Node> missing;
        for (; keptAs[node] == kNotKept; node = index_.Parent(node))
            missing.push_back(node);
        KeyIndex::Node added = keptAs[node];
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            added = keptAs[*it] = kept.Add(added, index_.Name(*it));
        return added;
    }

    // Whether the key, or a key above it, was deleted after the key was listed. Walking up the index costs one step
    // a level, where comparing the paths of the parents would cost their lengths.
    bool DeletedSince(std::size_t draft) const
    {
        if (deletedAt_.empty())
            return false;
        for (KeyIndex::Node node = drafts_[draft].node; node != KeyIndex::kRoot; node = index_.Parent(node))
            if (node < deletedAt_.size() && deletedAt_[node] > listedAt_[draft])
                return true;
        return false;
    }

    std::vector<HiveKey> drafts_;
    std::vector<std::size_t> listedAt_;   // Of each draft: the line that listed it, or kDropped.
    KeyIndex index_;                      // Each listed key's place: the draft that holds the key now.
    std::vector<std::size_t> deletedAt_;  // Of each node: the line of its path's last deletion, 0 for none.
    // The values of keys with many of them by key and folded name, in open addressing as in the key index, and the
    // values deleted since they were listed.
    std::vector<ValueSlot> valueSlots_;
    std::size_t valuesIndexed_ = 0;
    std::unordered_set<std::uint64_t> removed_;
    std::size_t valueBytes_ = 0;  // What the keys' lists of values and the values in them hold on the heap.
    std::optional<std::size_t> current_;
};

}  // namespace

Hive::Hive(KeyIndex index, std::vector<HiveKey> keys) : keys_(std::move(keys)), index_(std::move(index))
{
    Index();
}

void Hive::Index()
{
    for (std::size_t i = 0; i < keys_.size(); ++i)
        index_.SetPlace(keys_[i].node, i);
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
    const KeyIndex::Node node = index_.Add(path);
    keys_.push_back(HiveKey{node, {}});
    index_.SetPlace(node, keys_.size() - 1);
    return true;
}

HiveKey &Hive::ListedKey(const KeyPath &path)
{
    if (const std::optional<std::size_t> place = index_.PlaceOf(path))
        return keys_[*place];
    // An implied key goes before the first listed key below it, so parents stay ahead of their children.
    const KeyIndex::Node node = *index_.Find(path);
    const auto below = std::ranges::find_if(keys_, [&](const HiveKey &key) { return index_.IsWithin(key.node, node); });
    const std::size_t place = static_cast<std::size_t>(below - keys_.begin());
    keys_.insert(below, HiveKey{node, {}});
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
    // A file smaller than a mebibyte may take as much as one would: a few mebibytes at most, whatever it holds.
    const std::size_t budget = kMaxHiveMemoryFactor * std::max<std::size_t>(text.size(), 1024 * 1024);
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
    LogicalLines lines(text);
    for (Line raw; lines.Next(raw);) {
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
        if (builder.HeldBytes() > budget)
            return {std::nullopt, raw.number, true};
    }
    return {builder.Finish(), 0};
}

std::string FormatHive(const Hive &hive)
{
    std::string out = "REGEDIT4\n";
    for (const HiveKey &key : hive.Keys()) {
        out += "\n[" + JoinKeyPath(hive.PathOf(key)) + "]\n";
        for (const HiveValue &value : key.values)
            AppendValue(out, value);
    }
    return out;
}

}  // namespace hoarvale::platform
