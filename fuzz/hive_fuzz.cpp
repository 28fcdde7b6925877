// Any text may stand in a hive file, and any name may be given to a key or value the program creates. Parsing must
// never crash; whatever parses, and whatever a key and value accepted, must write to a text that parses to the same
// keys, values and types and writes the same text again; and a look-up of a key must find what the whole parse finds,
// and fail only where the whole parse fails too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/hive_format.h"

namespace {

using namespace hoarvale::platform;

// Keys of two hives, each with its path as its own hive holds it.
bool SameKey(const Hive &hiveA, const HiveKey &a, const Hive &hiveB, const HiveKey &b)
{
    return hiveA.PathOf(a) == hiveB.PathOf(b) &&
           std::ranges::equal(a.values, b.values, [](const HiveValue &x, const HiveValue &y) {
               return x.name == y.name && x.value == y.value;
           });
}

void ExpectWritesBackAsItReads(const Hive &hive)
{
    const std::string text = FormatHive(hive);
    const std::optional<Hive> again = ParseHive(text).hive;
    if (!again ||
        !std::ranges::equal(hive.Keys(), again->Keys(),
                            [&](const HiveKey &a, const HiveKey &b) { return SameKey(hive, a, *again, b); }) ||
        FormatHive(*again) != text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<Hive> hive = ParseHive(text).hive;
    if (hive)
        ExpectWritesBackAsItReads(*hive);
    const KeyPath wanted = hive && !hive->Keys().empty() ? hive->PathOf(hive->Keys().back()) : KeyPath{"K"};
    const std::optional<Hive> looked = ParseHiveKey(text, wanted).hive;
    if (hive && (!looked || looked->KeyExists(wanted) != hive->KeyExists(wanted)))
        std::abort();
    if (hive && !hive->Keys().empty()) {
        const HiveKey *key = looked->FindKey(wanted);
        if (key == nullptr || !SameKey(*hive, hive->Keys().back(), *looked, *key))
            std::abort();
    }

    // The same bytes as names: the key's names between slashes, the last one also naming a value.
    KeyPath path;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        path.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    Hive made;
    made.Set(path, HiveValue{path.back(), RegistryValue{kRegString, RegistryBytes(text.begin(), text.end())}});
    ExpectWritesBackAsItReads(made);
    return 0;
}
