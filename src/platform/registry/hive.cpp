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
// differently, and no first name starting with a dash, which would make its line a deletion. Only a path within the
// registry's limits is read back.
bool HasSpelling(const KeyPath &path)
{
    return !path.empty() && path.size() <= kMaxKeyLevels + 1 && !path.front().starts_with('-') &&
           std::ranges::all_of(path, [](const std::string &name) {
               return !name.empty() && name.find('\\') == std::string::npos && HasSpelling(name) && KeyNameFits(name);
           });
}

// Paths in an order that puts the keys below a key right after it, as a backslash goes first.
int Rank(char c)
{
    return c == '\\' ? -1 : static_cast<unsigned char>(LowerCaseChar(c));
}

bool PathBefore(std::string_view a, std::string_view b)
{
    return std::ranges::lexicographical_compare(a, b, {}, Rank, Rank);
}

// The places 0 to n-1 of the items, sorted stably by the text of each.
template <typename TextOf>
void SortPlaces(std::vector<std::size_t> &places, std::size_t n, TextOf textOf,
                bool (*before)(std::string_view, std::string_view))
{
    places.resize(n);
    std::iota(places.begin(), places.end(), std::size_t{0});
    std::ranges::stable_sort(places, before, textOf);
}

// Leaves each name's value once, at the place it was first set since it was last deleted, with the data it was set
// to last.
void Resolve(std::vector<HiveValue> &values, std::vector<std::size_t> &places, std::vector<std::size_t> &last)
{
    SortPlaces(
        places, values.size(), [&](std::size_t i) -> std::string_view { return values[i].name; }, LessText);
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
    SortPlaces(
        places, keys_.size(), [&](std::size_t i) -> std::string_view { return keys_[i].path; }, PathBefore);
    // The paths above the one in hand, each with the place after its last deletion or that of a path above it.
    std::vector<std::pair<std::string_view, std::size_t>> above;
    for (std::size_t begin = 0, end = 0; begin < places.size(); begin = end) {
        const std::string_view path = keys_[places[begin]].path;
        std::size_t deleted = 0;
        for (end = begin; end < places.size() && SameText(keys_[places[end]].path, path); ++end)
            if (keys_[places[end]].deletion)
                deleted = places[end] + 1;
        while (!above.empty() && !IsAtOrBelow(path, above.back().first))
            above.pop_back();
        deleted = std::max(deleted, above.empty() ? 0 : above.back().second);
        above.emplace_back(keys_[places[begin]].path, deleted);
        // The listings after the last deletion are one key: the first takes the lines of the others, which go.
        std::size_t first = kNone;
        for (std::size_t i = begin; i < end; ++i) {
            HiveKey &key = keys_[places[i]];
            if (!key.deletion && places[i] >= deleted && first == kNone) {
                first = places[i];
                continue;
            }
            if (!key.deletion && places[i] >= deleted)
                std::ranges::move(key.values, std::back_inserter(keys_[first].values));
            key.deletion = true;
        }
    }
    above.clear();
    std::erase_if(keys_, [](const HiveKey &key) { return key.deletion; });
    for (HiveKey &key : keys_)
        Resolve(key.values, places, last);
}

const HiveKey *Hive::FindKey(const KeyPath &path) const
{
    const std::string joined = JoinKeyPath(path);
    const auto found = std::ranges::find_if(keys_, [&](const HiveKey &key) { return SameText(key.path, joined); });
    return found == keys_.end() ? nullptr : &*found;
}

bool Hive::KeyExists(const KeyPath &path) const
{
    const std::string joined = JoinKeyPath(path);
    return std::ranges::any_of(keys_,
                               [&](const HiveKey &key) { return joined.empty() || IsAtOrBelow(key.path, joined); });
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
