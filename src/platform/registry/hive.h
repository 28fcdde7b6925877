#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/folded_table.h"
#include "platform/registry/registry_types.h"

// The keys and values of a registry text file, as its readers give them and its writer takes them.
namespace hoarvale::platform {

struct HiveValue {
    std::string name;  // Empty for the unnamed value, written "@".
    RegistryValue value;
};

struct HiveKey {
    // The key's names joined by single backslashes, the root's first ("HKEY_CURRENT_USER\Software").
    std::string path;
    std::vector<HiveValue> values;
};

// Keys in file order, each once; a key also exists when only keys below it are listed. A listed key is found by its
// path in a few steps, so a file is read in time in proportion to its size.
class Hive {
public:
    const std::vector<HiveKey> &Keys() const { return keys_; }
    KeyPath PathOf(const HiveKey &key) const { return SplitKeyPath(key.path); }
    bool KeyExists(const KeyPath &path) const;
    const HiveKey *FindKey(const KeyPath &path) const;
    // Lists the key when it does not exist yet; false when it exists already, lies beyond the registry's limits
    // (kMaxKeyLevels below the root's name, kMaxKeyNameLength characters a name), or its path has no spelling in the
    // text that reads back as it is (a name empty, holding a backslash, a line break or a NUL, or a first name
    // starting with a dash, which would read as a deletion). Its parents are implied by it.
    bool AddKey(const KeyPath &path);
    // Sets the value of a listed or implied key; false when no such key exists or the name has no spelling.
    bool SetValue(const KeyPath &path, std::string_view name, const RegistryValue &value);

    // For the readers: the key of that path (names joined as in HiveKey) in any letter case, listed at the end when
    // new; its place in Keys().
    std::size_t ListKey(std::string_view path);
    HiveKey &KeyAt(std::size_t place) { return keys_[place]; }
    void Reserve(std::size_t keys) { keys_.reserve(keys); }

private:
    const HiveKey *Find(std::string_view path) const;
    void Index();

    std::vector<HiveKey> keys_;
    mutable FoldedTable index_;  // The keys' places by their paths; a search changes nothing.
};

// Whether the key path (names joined as in HiveKey) is the other one or lies below it, in any letter case.
bool IsAtOrBelow(std::string_view path, std::string_view above);

const RegistryValue *FindValue(const HiveKey &key, std::string_view name);
// Replaces the value of that name (in any letter case), which keeps its first spelling, or adds it at the end.
void PutValue(HiveKey &key, std::string_view name, RegistryValue value);

// Whether a key of that many names, the root's first, lies within the registry's limits.
inline bool WithinLevels(std::size_t names)
{
    return names <= kMaxKeyLevels + 1;
}

}  // namespace hoarvale::platform
