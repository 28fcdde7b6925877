#include "platform/registry/hive.h"

#include <algorithm>
#include <numeric>

#include "platform/base/sysutils.h"

namespace hoarvale::platform {

namespace {

constexpr std::size_t kNone = SIZE_MAX;

bool HasSpelling(std::string_view name)
{
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// A key path that the text gives back as it is: no name empty or holding a backslash, which would split it
// differently, and no first name starting with a dash, which would make its line a deletion.
bool HasSpelling(const KeyPath &path)
{
    return !path.empty() && path.size() <= kMaxKeyLevels + 1 && !path.front().starts_with('-') &&
           std::ranges::all_of(path, [](const std::string &name) {
               return !name.empty() && name.find('\\') == std::string::npos && HasSpelling(name) && KeyNameFits(name);
           });
}

// An order of paths in which the keys below a key follow it at once, as a backslash goes first.
bool PathBefore(std::string_view a, std::string_view b)
{
    // Paths of one hive share long beginnings spelt alike, which order nothing: the comparison starts after them.
    const std::size_t same = static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
    a.remove_prefix(same);
    b.remove_prefix(same);
    const auto rank = [](char c) { return c == '\\' ? -1 : static_cast<unsigned char>(LowerCaseChar(c)); };
    return std::ranges::lexicographical_compare(a, b, {}, rank, rank);
}

// The places of the items, sorted stably by the name of each.
template <typename Item, typename Before>
void SortPlaces(std::vector<std::size_t> &places, const std::vector<Item> &items, std::string Item::*name,
                Before before)
{
    places.resize(items.size());
    std::iota(places.begin(), places.end(), std::size_t{0});
    std::ranges::stable_sort(places, before, [&](std::size_t i) -> std::string_view { return items[i].*name; });
}

// Leaves each name's value once, at the place it was first set since it was last deleted, with the data it was set
// to last.
void Resolve(std::vector<HiveValue> &values, std::vector<std::size_t> &places, std::vector<std::size_t> &last)
{
    SortPlaces(places, values, &HiveValue::name, LessText);
    last.assign(values.size(), kNone);
    for (std::size_t i = 0, first = kNone; i < places.size(); ++i) {
        const std::size_t at = places[i];
        if (i > 0 && !SameText(values[places[i - 1]].name, values[at].name))
            first = kNone;
        if (!values[at].value) {
            if (first != kNone)
                last[first] = kNone;
            first = kNone;
        } else {
            first = first == kNone ? at : first;
            last[first] = at;
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (last[i] == kNone)
            continue;
        if (last[i] != i)
            values[i].value = std::move(values[last[i]].value);
        if (kept != i)
            values[kept] = std::move(values[i]);
        ++kept;
    }
    values.resize(kept);
}

}  // namespace

bool IsAtOrBelow(std::string_view path, std::string_view above)
{
    return path.size() >= above.size() && SameText(path.substr(0, above.size()), above) &&
           (path.size() == above.size() || path[above.size()] == '\\');
}

Hive::Hive(std::vector<HiveKey> sections) : keys_(std::move(sections))
{
    std::vector<std::size_t> places, last;
    SortPlaces(places, keys_, &HiveKey::path, PathBefore);
    // The paths above the one in hand, each with the place after the last deletion of it or of a path above it.
    std::vector<std::pair<std::string_view, std::size_t>> above;
    for (std::size_t begin = 0, end = 0; begin < places.size(); begin = end) {
        const std::string_view path = keys_[places[begin]].path;
        std::size_t deleted = 0;
        for (end = begin; end < places.size() && SameText(keys_[places[end]].path, path); ++end)
            deleted = keys_[places[end]].deletion ? places[end] + 1 : deleted;
        while (!above.empty() && !IsAtOrBelow(path, above.back().first))
            above.pop_back();
        deleted = std::max(deleted, above.empty() ? 0 : above.back().second);
        above.emplace_back(path, deleted);
        // The listings after the last deletion are one key: the first takes the values of the others, which go.
        std::size_t first = kNone;
        for (std::size_t i = begin; i < end; ++i) {
            HiveKey &key = keys_[places[i]];
            if (!key.deletion && places[i] >= deleted && first != kNone)
                std::ranges::move(key.values, std::back_inserter(keys_[first].values));
            else if (!key.deletion && places[i] >= deleted)
                first = places[i];
            key.deletion = places[i] != first;
        }
    }
    std::erase_if(keys_, [](const HiveKey &key) { return key.deletion; });
    for (HiveKey &key : keys_)
        Resolve(key.values, places, last);
}

bool Hive::KeyExists(const KeyPath &path) const
{
    const std::string joined = JoinKeyPath(path);
    return std::ranges::any_of(keys_,
                               [&](const HiveKey &key) { return joined.empty() || IsAtOrBelow(key.path, joined); });
}

const HiveKey *Hive::FindKey(const KeyPath &path) const
{
    const std::string joined = JoinKeyPath(path);
    const auto found = std::ranges::find_if(keys_, [&](const HiveKey &key) { return SameText(key.path, joined); });
    return found == keys_.end() ? nullptr : &*found;
}

bool Hive::Set(const KeyPath &path, std::optional<HiveValue> value)
{
    if (!HasSpelling(path) || (value && !HasSpelling(value->name)))
        return false;
    const std::string joined = JoinKeyPath(path);
    const auto at = FindKey(path) != nullptr ? keys_.end() : std::ranges::find_if(keys_, [&](const HiveKey &key) {
        return IsAtOrBelow(key.path, joined);
    });
    std::vector<HiveValue> values;
    if (value)
        values.push_back(std::move(*value));
    keys_.insert(at, HiveKey{joined, std::move(values)});
    *this = Hive(std::move(keys_));
    return true;
}

const RegistryValue *FindValue(const HiveKey &key, std::string_view name)
{
    const auto found = std::ranges::find_if(key.values, [&](const HiveValue &v) { return SameText(v.name, name); });
    return found == key.values.end() ? nullptr : &*found->value;
}

}  // namespace hoarvale::platform
