// Any text may stand in a hive file. Parsing must never crash, and whatever parses must write back to a text that
// parses to the same hive and writes the same text again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/hive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace hoarvale::platform;
    const std::optional<Hive> hive = ParseHive(std::string_view(reinterpret_cast<const char *>(data), size)).hive;
    if (!hive)
        return 0;
    const std::string text = FormatHive(*hive);
    const std::optional<Hive> again = ParseHive(text).hive;
    if (!again || FormatHive(*again) != text)
        std::abort();
    return 0;
}
