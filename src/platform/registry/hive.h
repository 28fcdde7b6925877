#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_types.h"

// The keys and values of a registry text file, as its readers give them and its writer takes them.
namespace hoarvale::platform {

struct HiveValue {
    std::string name;  // Empty for the unnamed value, written "@".
    // Set in every hive; in a reader's sections none for a deletion ("name"=-) of what was listed before.
    std::optional<RegistryValue> value;
};

// A key, or in a reader's sections a key line and the value lines after it.
struct HiveKey {
    // The key's names joined by single backslashes, the root's first ("HKEY_CURRENT_USER\Software").
    std::string path;
    std::vector<HiveValue> values;
    bool deletion = false;  // In a reader's sections "[-path]": the key and those below it, as listed before, go.
};

// Keys in file order, each once; a key also exists when only keys below it are listed. Names compare without regard
// to the letter case of ASCII letters. Searches go through the keys: a hive the program edits holds a few.
class Hive {
public:
    Hive() = default;
    // The keys the sections leave, in file order: a key listed again is one key, which keeps its first spelling
    // and place, and so is a value; deletions remove what was listed before them. Sorting finds the equal names,
    // so this takes time in proportion to the sections' size, give or take a logarithm.
    explicit Hive(std::vector<HiveKey> sections);

    const std::vector<HiveKey> &Keys() const { return keys_; }
    KeyPath PathOf(const HiveKey &key) const { return SplitKeyPath(key.path); }
    bool KeyExists(const KeyPath &path) const;
    const HiveKey *FindKey(const KeyPath &path) const;
    // Lists the key, as a key line of the text would, and with a value a value line after it: the value is set,
    // and keeps its name's first spelling, and a key only implied goes before the first key below it. False, and
    // nothing changes, when the key lies beyond the registry's limits (kMaxKeyLevels below the root's name,
    // kMaxKeyNameLength characters a name) or a name has no spelling in the text that reads back as it is (a name
    // empty, holding a line break or a NUL, a key's name holding a backslash, or a first name starting with a dash,
    // which would read as a deletion).
    bool Set(const KeyPath &path, std::optional<HiveValue> value);

private:
    std::vector<HiveKey> keys_;
};

// Whether the key path (names joined as in HiveKey) is the other one or lies below it, in any letter case.
bool IsAtOrBelow(std::string_view path, std::string_view above);

const RegistryValue *FindValue(const HiveKey &key, std::string_view name);

}  // namespace hoarvale::platform
