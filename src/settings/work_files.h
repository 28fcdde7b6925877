#pragma once

#include <array>
#include <filesystem>

#include "season/season.h"

namespace hoarvale::settings {

// The seasons the window shows, each in a preview of its own with a work file behind it. A season the program
// converts (season::kSeasons) has a work file only once it is listed here.
inline constexpr std::array kWindowSeasons{season::Season::Winter, season::Season::Fall};

// The fixed file that always holds the latest conversion of a season while the tool runs.
std::filesystem::path WorkFilePath(season::Season season);

// Makes sure the folder of the work files exists and is private to this user; false when it cannot be made.
bool PrepareWorkFolder();

}  // namespace hoarvale::settings
