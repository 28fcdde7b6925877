#pragma once

#include <filesystem>

namespace hoarvale::settings {

// Where batch runs keep the files their results replace: "hoarvale/backups" in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), or "Hoarvale\backups" in the local application data folder on Windows.
std::filesystem::path BackupsFolder();

}  // namespace hoarvale::settings
