/*
 * Fills the first "%s" by one plain substitution, so a "%s" inside the argument itself stays as it
 * is.
 */
#include "platform/base/exceptions.h"

namespace hoarvale::platform {

std::string FormatText(const std::string &pattern, const std::string &argument)
{
    const std::size_t at = pattern.find("%s");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + argument + pattern.substr(at + 2);
}

}  // namespace hoarvale::platform
