#pragma once

#include <ostream>
#include <string>
#include <variant>

#include "settings/locations.h"
#include "settings/stored_settings.h"

namespace hoarvale::cli {

// The texture folder and season numbers the window would start with.
struct StartingSettings {
    std::string textureFolder;
    settings::SeasonNumbers numbers;
};

// Reads them from the per-user store without creating or writing anything; the host's texture folder stands when
// none is stored. A store that cannot be read gives the message that says where and why.
std::variant<StartingSettings, std::string> ReadStartingSettings(const settings::HostLocations &host);

// Warns on err about each store that exists but could not be read, whose settings therefore count as missing.
void WarnAboutUnreadStores(std::ostream &err);

}  // namespace hoarvale::cli
