#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/key_index.h"
#include "platform/registry/registry_types.h"

// The registry export text ("REGEDIT4") in which the hive files keep keys and values, and the keys it holds.
namespace hoarvale::platform {

struct HiveValue {
    std::string name;  // Empty for the unnamed value, written "@".
    RegistryValue value;
};

// A key, its full path (the root's name, "HKEY_CURRENT_USER", first) held by the index of the hive that lists it.
struct HiveKey {
    KeyIndex::Node node = KeyIndex::kRoot;
    std::vector<HiveValue> values;
};

// The keys of a hive in file order. A key also exists when only keys below it are listed. Keys are found through
// an index, so reading a large hive costs time and memory in proportion to its size.
class Hive {
public:
    Hive() = default;
    // Keys with distinct nodes of the index, in the order they are written.
    Hive(KeyIndex index, std::vector<HiveKey> keys);

    const std::vector<HiveKey> &Keys() const { return keys_; }
    // The key's full path, the root's name first.
    KeyPath PathOf(const HiveKey &key) const { return index_.PathOf(key.node); }
    bool KeyExists(const KeyPath &path) const;
    const HiveKey *FindKey(const KeyPath &path) const;
    // Lists the key when it does not exist yet; false when it exists already, lies beyond the registry's limits
    // (kMaxKeyLevels below the root's name, kMaxKeyNameLength characters a name), or its path has no spelling in the
    // text that reads back as it is (a name empty, holding a backslash, a line break or a NUL, or a first name
    // starting with a dash, which would read as a deletion). Its parents are implied by it.
    bool AddKey(const KeyPath &path);
    // Sets the value of a listed or implied key; false when no such key exists or the name has no spelling.
    bool SetValue(const KeyPath &path, std::string_view name, const RegistryValue &value);

private:
    void Index();
    HiveKey &ListedKey(const KeyPath &path);

    std::vector<HiveKey> keys_;
    KeyIndex index_;  // The listed keys with their places in keys_, and their parents.
};

const RegistryValue *FindValue(const HiveKey &key, std::string_view name);
// Replaces the value of that name (in any letter case) or adds it at the end.
void PutValue(HiveKey &key, std::string_view name, RegistryValue value);

// How many times its own size (a mebibyte for a smaller file) a hive's text may take in memory once read. Every file
// an editor writes takes far less; only text made to cost memory (thousands of keys of one-letter names, each on a
// branch of its own, or a key with millions of values) comes near it, and is refused rather than held.
inline constexpr std::size_t kMaxHiveMemoryFactor = 5;

struct ParsedHive {
    std::optional<Hive> hive;    // None when some line cannot be read.
    std::size_t failedLine = 0;  // Then the first such line, counted from 1.
    // Then whether the lines up to it would take more than kMaxHiveMemoryFactor times the text's size to hold.
    bool tooCostly = false;
};

// Reads what registry editors export: "REGEDIT4" text in 8-bit or UTF-8 encoding, and "Windows Registry Editor
// Version 5.00" text in UTF-16LE or UTF-8, whose text values in hexadecimal form are UTF-16LE and are read into
// UTF-8. Deletion lines ("name"=- and [-key]) remove what was listed before them. A key line that could only be
// written back as a deletion ("[\\-key]") cannot be read, nor can a key beyond the registry's limits, as AddKey
// refuses them.
ParsedHive ParseHive(std::string_view text);

// The text of a hive; ParseHive gives the same hive back.
std::string FormatHive(const Hive &hive);

}  // namespace hoarvale::platform
