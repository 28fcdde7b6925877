#include "platform/registry/hive.h"

#include <algorithm>

#include "platform/base/sysutils.h"

namespace hoarvale::platform {

namespace {

bool HasSpelling(std::string_view name)
{
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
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

}  // namespace

bool IsAtOrBelow(std::string_view path, std::string_view above)
{
    return path.size() >= above.size() && SameText(path.substr(0, above.size()), above) &&
           (path.size() == above.size() || path[above.size()] == '\\');
}

const HiveKey *Hive::Find(std::string_view path) const
{
    const std::uint32_t *place =
        index_.Find(FoldedHash().Add(path).Value(), [&](std::uint32_t at) { return SameText(keys_[at].path, path); });
    return place == nullptr ? nullptr : &keys_[*place];
}

void Hive::Index()
{
    index_.Clear();
    for (std::size_t place = 0; place < keys_.size(); ++place)
        index_.Insert(FoldedHash().Add(keys_[place].path).Value(), static_cast<std::uint32_t>(place));
}

std::size_t Hive::ListKey(std::string_view path)
{
    if (const HiveKey *found = Find(path))
        return static_cast<std::size_t>(found - keys_.data());
    keys_.push_back(HiveKey{std::string(path), {}});
    index_.Insert(FoldedHash().Add(path).Value(), static_cast<std::uint32_t>(keys_.size() - 1));
    return keys_.size() - 1;
}

const HiveKey *Hive::FindKey(const KeyPath &path) const
{
    return Find(JoinKeyPath(path));
}

bool Hive::KeyExists(const KeyPath &path) const
{
    const std::string joined = JoinKeyPath(path);
    return path.empty()
               ? !keys_.empty()
               : Find(joined) != nullptr ||
                     std::ranges::any_of(keys_, [&](const HiveKey &key) { return IsAtOrBelow(key.path, joined); });
}

bool Hive::AddKey(const KeyPath &path)
{
    if (!HasSpelling(path) || KeyExists(path))
        return false;
    ListKey(JoinKeyPath(path));
    return true;
}

bool Hive::SetValue(const KeyPath &path, std::string_view name, const RegistryValue &value)
{
    if (!HasSpelling(name) || !KeyExists(path))
        return false;
    const std::string joined = JoinKeyPath(path);
    if (Find(joined) == nullptr) {
        // An implied key goes before the first listed key below it, so parents stay ahead of their children.
        const auto below =
            std::ranges::find_if(keys_, [&](const HiveKey &key) { return IsAtOrBelow(key.path, joined); });
        keys_.insert(below, HiveKey{joined, {}});
        Index();
    }
    PutValue(keys_[static_cast<std::size_t>(Find(joined) - keys_.data())], name, value);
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

}  // namespace hoarvale::platform
