#pragma once

#include <filesystem>

#include "season/season.h"

namespace hoarvale::settings {

// The fixed file that always holds the latest conversion of a season while the tool runs.
std::filesystem::path WorkFilePath(season::Season season);

// Makes sure the folder of the work files exists and is private to this user; false when it cannot be made.
bool PrepareWorkFolder();

}  // namespace hoarvale::settings
