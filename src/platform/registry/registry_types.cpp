#include "platform/registry/registry_types.h"

#include <algorithm>

#include "platform/base/sysutils.h"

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

KeyPath SplitKeyPath(std::string_view path)
{
    KeyPath names;
    std::size_t start = 0;
    while (start <= path.size()) {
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
    for (const std::string &name : path) {
        if (!joined.empty())
            joined += '\\';
        joined += name;
    }
    return joined;
}

bool StartsWithPath(const KeyPath &path, const KeyPath &prefix)
{
    return prefix.size() <= path.size() &&
           std::equal(prefix.begin(), prefix.end(), path.begin(),
                      [](const std::string &x, const std::string &y) { return SameText(x, y); });
}

}  // namespace hoarvale::platform
