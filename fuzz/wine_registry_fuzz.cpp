// Any bytes may stand in a Wine prefix's system.reg, and any text in a path value there. Neither may crash; a key
// filter must keep exactly the keys it chooses, with the same values, and so must a look-up of a few keys; and a
// split Windows path holds only names that can be looked up in a folder.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/base/sysutils.h"
#include "wine/windows_path.h"
#include "wine/wine_registry.h"

namespace {

using namespace hoarvale::platform;
using namespace hoarvale::wine;

// Keys of two registries, each with its path as its own registry holds it. A name is spelt as the first key that
// holds it wrote it, which a filter may have left out, so the names compare without letter case, as the registry's do.
bool SameKey(const Hive &registryA, const HiveKey &a, const Hive &registryB, const HiveKey &b)
{
    return std::ranges::equal(registryA.PathOf(a), registryB.PathOf(b), SameText) &&
           std::ranges::equal(a.values, b.values, [](const HiveValue &x, const HiveValue &y) {
               return x.name == y.name && x.value == y.value;
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    const auto chosen = [](const KeyPath &path) { return path.size() % 2 == 0; };
    const std::optional<Hive> all = ParseWineRegistry(text);
    const std::optional<Hive> some = ParseWineRegistry(text, chosen);
    if (all.has_value() != some.has_value())
        std::abort();
    if (all) {
        // The first two keys the file lists and one it does not, looked up.
        std::vector<KeyPath> wanted{{"Software", "Missing"}};
        for (std::size_t i = 0; i < std::min<std::size_t>(2, all->Keys().size()); ++i)
            wanted.push_back(all->PathOf(all->Keys()[i]));
        const std::optional<Hive> looked = ReadWineKeys(text, wanted);
        const auto isWanted = [&](const KeyPath &path) {
            return std::ranges::any_of(wanted,
                                       [&](const KeyPath &key) { return std::ranges::equal(key, path, SameText); });
        };
        const std::optional<Hive> filtered = ParseWineRegistry(text, isWanted);
        if (!looked || !std::ranges::equal(filtered->Keys(), looked->Keys(), [&](const HiveKey &a, const HiveKey &b) {
                return SameKey(*filtered, a, *looked, b);
            }))
            std::abort();
        std::vector<const HiveKey *> expected;
        for (const HiveKey &key : all->Keys())
            if (chosen(all->PathOf(key)))
                expected.push_back(&key);
        if (!std::ranges::equal(expected, some->Keys(),
                                [&](const HiveKey *a, const HiveKey &b) { return SameKey(*all, *a, *some, b); }))
            std::abort();
    }

    if (const std::optional<WindowsPath> path = SplitWindowsPath(text)) {
        const bool badName = std::ranges::any_of(path->names, [](const std::string &name) {
            return name.empty() || name == "." || name == ".." ||
                   name.find_first_of(std::string_view("\\/\0", 3)) != std::string::npos;
        });
        if (badName || path->drive < 'A' || path->drive > 'Z')
            std::abort();
    }
    return 0;
}
