#include "platform/registry/registry_types.h"

#include <algorithm>

#include "platform/base/utf8.h"

namespace hoarvale::platform {

bool IsTextType(RegistryValueType type)
{
    return type == kRegString || type == kRegExpandString || type == kRegMultiString;
}

std::optional<std::string> TextOfValue(const RegistryValue &value)
{
    // A value without data reads as empty text whatever its type.
    if (value.data.empty())
        return std::string();
    if (value.type != kRegString && value.type != kRegExpandString)
        return std::nullopt;
    return std::string(value.data.begin(), std::ranges::find(value.data, std::uint8_t{0}));
}

bool KeyNameFits(std::string_view name)
{
    // Every character takes at least as many bytes as units.
    if (name.size() <= kMaxKeyNameLength)
        return true;
    std::size_t units = 0;
    while (!name.empty() && units <= kMaxKeyNameLength)
        units += TakeUtf8(name) >= 0x10000 ? 2u : 1u;
    return units <= kMaxKeyNameLength;
}

KeyPath SplitKeyPath(std::string_view path)
{
    KeyPath names;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string JoinKeyPath(const KeyPath &path)
{
    std::string joined;
    for (const std::string &name : path)
        joined += (joined.empty() ? "" : "\\") + name;
    return joined;
}

}  // namespace hoarvale::platform
