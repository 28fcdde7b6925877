#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive_format.h"
#include "platform/registry/key_index.h"
#include "platform/registry/registry_types.h"

// The text in which Wine keeps a prefix's registry ("system.reg", "user.reg"). It is another program's file: it is
// only ever read here, and read as leniently as Wine itself reads it, so a value the Windows programs in the prefix
// see is seen here too.
namespace hoarvale::platform {

inline constexpr std::string_view kWineRegistryHeader = "WINE REGISTRY Version 2";

// The keys of such a file in file order, their paths relative to the file's root ("Software\..."). Values come out
// as the registry classes hold them on this system: text types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) as UTF-8
// bytes, whether the file wrote them as quoted text or as UTF-16 hex bytes; every other type byte for byte.
class WineRegistry {
public:
    const std::vector<HiveKey> &Keys() const { return keys_; }
    KeyPath PathOf(const HiveKey &key) const { return index_.PathOf(key.node); }
    // Found through an index, as in a hive.
    const HiveKey *FindKey(const KeyPath &path) const;
    // The key of that path in any letter case, listed at the end when it is new: a key listed twice is one key,
    // as in Wine.
    HiveKey &ListKey(const KeyPath &path);

private:
    std::vector<HiveKey> keys_;
    KeyIndex index_;  // Each key's place in keys_.
};

// Chooses the keys worth keeping, so a large file costs memory only for what is looked up.
using WineKeyFilter = std::function<bool(const KeyPath &path)>;

// The registry the text describes, or none when it does not start with the header. As in Wine, a line that cannot
// be read is skipped, and a key line that cannot be read drops the values up to the next key line.
std::optional<WineRegistry> ParseWineRegistry(std::string_view text, const WineKeyFilter &keep = {});

}  // namespace hoarvale::platform
