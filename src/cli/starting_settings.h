#pragma once

#include <ostream>
#include <string>
#include <variant>

#include "settings/locations.h"
#include "settings/stored_settings.h"

namespace hoarvale::cli {

// The texture folder, season numbers and destination the window would start with (settings::ReadStartingSettings), read
// from the per-user store without creating or writing anything. A store that cannot be read gives the message that says
// where and why; once it is read, each store that exists but could not be read, whose settings therefore count as
// missing, is warned about on err.
std::variant<settings::StartingSettings, std::string> LookUpStartingSettings(const settings::HostLocations &host,
                                                                             std::ostream &err);

}  // namespace hoarvale::cli
