// Reading a hive's text into keys and values. Each line costs about its own length, however many keys and values
// came before: keys and values are found through tables.
#include <algorithm>
#include <unordered_set>

#include "platform/base/sysutils.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/hive_lines.h"

namespace hoarvale::platform {

namespace {

class HiveReader {
public:
    // Keeps every key, or with `within` only that key and those below it.
    HiveReader(const HiveText &text, std::optional<std::string> within)
        : text_(text),
          within_(std::move(within)),
          budget_(kMaxHiveMemoryFactor * std::max<std::size_t>(text.Text().size(), 1024 * 1024))
    {
    }

    ParsedHive Read()
    {
        const std::optional<std::size_t> body = Header();
        if (!body)
            return failure_;
        if (ReadKeys(*body))
            return {Finish(), 0};
        return failure_;
    }

private:
    // Keys with no more values than this find them by comparing names; only keys with more index them.
    static constexpr std::size_t kFewValues = 8;

    struct Deletion {
        std::string path;
        std::size_t at = 0;  // Where the last line deleting it starts.
    };

    std::string_view Text() const { return text_.Text(); }

    bool Fail(const Line &line, bool tooCostly = false)
    {
        failure_ = {std::nullopt, text_.LineAt(line.start), tooCostly};
        return false;
    }

    // Where the lines after the header start; none when the first line but blanks and comments is no header.
    std::optional<std::size_t> Header()
    {
        LogicalLines lines(Text(), 0);
        for (Line line; lines.Next(line);) {
            if (line.text.empty() || line.text.starts_with(';'))
                continue;
            if (std::ranges::find(kHiveHeaders, line.text) == std::end(kHiveHeaders)) {
                Fail(line);
                return std::nullopt;
            }
            wide_ = line.text == kHiveHeaders[1];
            return lines.Position();
        }
        // No line but blanks and comments: an empty hive.
        failure_ = {Hive(), 0, false};
        return std::nullopt;
    }

    // A deletion line that reads is noted; one that does not fails where it is read in order.
    void NoteDeletion(const Line &line)
    {
        const std::optional<KeyLineText> key = ReadKeyLine(line.text);
        if (!key)
            return;
        const std::uint32_t hash = FoldedHash().Add(key->path).Value();
        if (std::uint32_t *known =
                deletionIndex_.Find(hash, [&](std::uint32_t at) { return SameText(deletions_[at].path, key->path); })) {
            deletions_[*known].at = line.start;
        } else {
            deletions_.push_back(Deletion{key->path, line.start});
            deletionIndex_.Insert(hash, static_cast<std::uint32_t>(deletions_.size() - 1));
        }
    }

    // Whether the key, or a key above it, is deleted by a line after the one at `at`. The hashes of the leading
    // names come on the way, so this costs one step a name.
    bool DeletedAfter(std::string_view path, std::size_t at)
    {
        if (deletions_.empty())
            return false;
        FoldedHash hash;
        for (std::size_t begin = 0;;) {
            const std::size_t end = std::min(path.find('\\', begin), path.size());
            hash.Add(path.substr(begin, end - begin));
            const std::string_view above = path.substr(0, end);
            const std::uint32_t *found =
                deletionIndex_.Find(hash.Value(), [&](std::uint32_t n) { return SameText(deletions_[n].path, above); });
            if (found != nullptr && deletions_[*found].at > at)
                return true;
            if (end == path.size())
                return false;
            hash.Add("\\");
            begin = end + 1;
        }
    }

    bool Charge(const Line &line, std::size_t bytes)
    {
        held_ += bytes + kLineCost;
        return held_ <= budget_ || Fail(line, true);
    }

    // Deletions are noted first, so a key line knows whether a later line deletes what it lists; in a look-up every
    // key line is checked then too, and the kept ones found. Then the kept key lines are read in order, each with the
    // lines after it up to the next key line; without a key to keep, all of them, and the lines before the first.
    bool ReadKeys(std::size_t body)
    {
        std::vector<Line> kept;
        std::size_t keyLines = 0;
        KeyLines keys(Text(), body);
        for (Line key; keys.Next(key); ++keyLines) {
            if (within_ && !KeyLineReads(key.text))
                return Fail(key);
            const KeyRelation relation = within_ ? RelationOf(key.text, *within_) : KeyRelation::AtOrBelow;
            if (relation != KeyRelation::Apart && key.text.starts_with("[-"))
                NoteDeletion(key);
            if (within_ && relation == KeyRelation::AtOrBelow)
                kept.push_back(key);
        }
        if (within_)
            return std::ranges::all_of(kept,
                                       [&](const Line &key) { return KeyLine(key) && (!current_ || Section(key)); });
        hive_.Reserve(keyLines);
        if (!Section(Line{body, {}}))
            return false;
        KeyLines again(Text(), body);
        for (Line key; again.Next(key);)
            if (!KeyLine(key) || !Section(key))
                return false;
        return true;
    }

    // The lines after a key line (or from the start of the body) up to the next key line.
    bool Section(const Line &key)
    {
        const std::size_t end = key.text.empty() ? key.start : Text().find('\n', key.start);
        LogicalLines lines(Text(), end == std::string_view::npos ? Text().size() : end + !key.text.empty());
        for (Line line; lines.Next(line) && !line.text.starts_with('[');) {
            if (!line.text.empty() && !line.text.starts_with(';') && !ValueLine(line))
                return false;
        }
        return true;
    }

    bool KeyLine(const Line &line)
    {
        std::optional<KeyLineText> key = ReadKeyLine(line.text);
        if (!key)
            return Fail(line);
        inKey_ = true;
        current_.reset();
        if (!Charge(line, key->path.size()))
            return false;
        if (!key->deletion && !DeletedAfter(key->path, line.start))
            current_ = hive_.ListKey(key->path);
        return true;
    }

    // A value of the key listed last; a value under a deleted key goes with it, and one before any key line
    // cannot be read.
    bool ValueLine(const Line &line)
    {
        std::optional<ValueLineText> entry = ReadValueLine(line.text, wide_);
        if (!entry || !inKey_)
            return Fail(line);
        if (!Charge(line, entry->name.size() + (entry->value ? entry->value->data.size() : 0)))
            return false;
        if (!current_)
            return true;
        const std::size_t key = *current_;
        std::vector<HiveValue> &values = hive_.KeyAt(key).values;
        const std::optional<std::size_t> found = ValueAt(key, entry->name);
        if (!entry->value) {
            if (found)
                removed_.insert(Mark(key, *found));
        } else if (found) {
            values[*found].value = std::move(*entry->value);
        } else {
            values.push_back(HiveValue{std::move(entry->name), std::move(*entry->value)});
            IndexValue(key, values.size() - 1);
        }
        return true;
    }

    static std::uint64_t Mark(std::size_t key, std::size_t value) { return (std::uint64_t{key} << 32) | value; }

    bool Removed(std::size_t key, std::size_t value) const
    {
        return !removed_.empty() && removed_.contains(Mark(key, value));
    }

    static std::uint32_t ValueHash(std::size_t key, std::string_view name)
    {
        return FoldedHash().Add(name).Value() ^ (static_cast<std::uint32_t>(key) * 0x9e3779b9u);
    }

    std::optional<std::size_t> ValueAt(std::size_t key, std::string_view name)
    {
        const std::vector<HiveValue> &values = hive_.KeyAt(key).values;
        const auto same = [&](std::size_t i) { return !Removed(key, i) && SameText(values[i].name, name); };
        if (values.size() > kFewValues) {
            const std::uint32_t *found = valueIndex_.Find(ValueHash(key, name), [&](std::uint32_t n) {
                return valueRefs_[n].first == key && same(valueRefs_[n].second);
            });
            return found == nullptr ? std::nullopt : std::optional<std::size_t>(valueRefs_[*found].second);
        }
        for (std::size_t i = 0; i < values.size(); ++i)
            if (same(i))
                return i;
        return std::nullopt;
    }

    // Indexes the value just added, and on the key's first value beyond kFewValues the values before it.
    void IndexValue(std::size_t key, std::size_t added)
    {
        const std::vector<HiveValue> &values = hive_.KeyAt(key).values;
        if (values.size() <= kFewValues)
            return;
        for (std::size_t i = values.size() == kFewValues + 1 ? 0 : added; i <= added; ++i) {
            if (Removed(key, i))
                continue;
            valueRefs_.emplace_back(static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(i));
            valueIndex_.Insert(ValueHash(key, values[i].name), static_cast<std::uint32_t>(valueRefs_.size() - 1));
        }
    }

    Hive Finish()
    {
        if (!removed_.empty()) {
            for (std::size_t key = 0; key < hive_.Keys().size(); ++key) {
                std::vector<HiveValue> &values = hive_.KeyAt(key).values;
                std::size_t kept = 0;
                for (std::size_t i = 0; i < values.size(); ++i)
                    if (!Removed(key, i))
                        values[kept++] = std::move(values[i]);
                values.resize(kept);
            }
        }
        return std::move(hive_);
    }

    const HiveText &text_;
    const std::optional<std::string> within_;
    const std::size_t budget_;
    ParsedHive failure_;
    bool wide_ = false;
    std::vector<Deletion> deletions_;
    FoldedTable deletionIndex_;
    Hive hive_;
    bool inKey_ = false;                  // Whether a key or deletion line came yet.
    std::optional<std::size_t> current_;  // The key listed last, unless a later line deletes it.
    std::size_t held_ = 0;                // What the lines read so far count towards the budget.
    // The values of keys with many of them by key and folded name, and the values deleted since they were listed.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> valueRefs_;
    FoldedTable valueIndex_;
    std::unordered_set<std::uint64_t> removed_;
};

}  // namespace

ParsedHive ParseHive(std::string_view text)
{
    const HiveText lines(text);
    return HiveReader(lines, std::nullopt).Read();
}

ParsedHive ParseHiveKey(std::string_view text, const KeyPath &key)
{
    const HiveText lines(text);
    return HiveReader(lines, JoinKeyPath(key)).Read();
}

}  // namespace hoarvale::platform
