#include "season.h"

namespace hoarvale {

std::optional<Season> SeasonFromName(std::string_view name)
{
    if (name == SeasonName(Season::Winter))
        return Season::Winter;
    if (name == SeasonName(Season::Fall))
        return Season::Fall;
    return std::nullopt;
}

}  // namespace hoarvale
