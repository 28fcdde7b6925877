#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry_types.h"

// The registry export text ("REGEDIT4") in which the hive files keep keys and values, and the keys it holds.
namespace hoarvale::platform {

struct HiveValue {
    std::string name;  // Empty for the unnamed value, written "@".
    RegistryValue value;
};

// A key with its full path, the root's name ("HKEY_CURRENT_USER") first.
struct HiveKey {
    KeyPath path;
    std::vector<HiveValue> values;
};

// The keys of a hive in file order. A key also exists when only keys below it are listed.
struct Hive {
    bool KeyExists(const KeyPath &path) const;
    const HiveKey *FindKey(const KeyPath &path) const;
    HiveKey *FindKey(const KeyPath &path);
    // Lists the key when it does not exist yet; false when it exists already. Its parents are implied by it.
    bool AddKey(const KeyPath &path);
    // Sets the value of a listed or implied key; false when no such key exists.
    bool SetValue(const KeyPath &path, std::string_view name, const RegistryValue &value);

    std::vector<HiveKey> keys;

private:
    HiveKey &ListedKey(const KeyPath &path);
};

const RegistryValue *FindValue(const HiveKey &key, std::string_view name);
// Replaces the value of that name (in any letter case) or adds it at the end.
void PutValue(HiveKey &key, std::string_view name, RegistryValue value);

// The hive the text describes, or none when any line of it cannot be read.
std::optional<Hive> ParseHive(std::string_view text);

// The text of a hive; ParseHive gives the same hive back.
std::string FormatHive(const Hive &hive);

}  // namespace hoarvale::platform
