#include "platform/registry/registry_types.h"

#include <algorithm>

#include "platform/base/sysutils.h"
#include "platform/base/utf8.h"
#include "platform/registry/text_scan.h"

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

bool KeyNames::Next(std::string_view &name)
{
    while (!done_) {
        const std::size_t end = std::min(rest_.find('\\'), rest_.size());
        name = rest_.substr(0, end);
        done_ = end == rest_.size();
        rest_.remove_prefix(std::min(end + 1, rest_.size()));
        if (!name.empty())
            return true;
    }
    return false;
}

KeyPath SplitKeyPath(std::string_view path)
{
    KeyPath names;
    KeyNames cursor(path);
    for (std::string_view name; cursor.Next(name);)
        names.emplace_back(name);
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

}  // namespace hoarvale::platform
