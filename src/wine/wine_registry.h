#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/hive.h"
#include "platform/registry/registry_types.h"

// The text in which Wine keeps a prefix's registry ("system.reg", "user.reg"). It is another program's file: it is
// only ever read here, and read as leniently as Wine itself reads it, so a value the Windows programs in the prefix
// see is seen here too.
namespace hoarvale::wine {

inline constexpr std::string_view kWineRegistryHeader = "WINE REGISTRY Version 2";

// Chooses the keys worth keeping by their paths, relative to the file's root ("Software\..."), so a large file
// costs memory only for what is looked up.
using WineKeyFilter = std::function<bool(const platform::KeyPath &path)>;

// The keys the text describes in file order, or none when it does not start with the header. Paths are relative to
// the file's root; a key listed twice is one key, as in Wine. Values come out as the registry classes hold them on
// this system: text types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) as UTF-8 bytes, whether the file wrote them as
// quoted text or as UTF-16 hex bytes; every other type byte for byte. As in Wine, a line that cannot be read is
// skipped, and a key line that cannot be read drops the values up to the next key line.
std::optional<platform::Hive> ParseWineRegistry(std::string_view text, const WineKeyFilter &keep = {});

// The keys of those paths as ParseWineRegistry keeps them, read from a text that may be large: the lines between
// the key lines are read only for those keys.
std::optional<platform::Hive> ReadWineKeys(std::string_view text, const std::vector<platform::KeyPath> &keys);

}  // namespace hoarvale::wine
