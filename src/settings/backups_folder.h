#pragma once

#include <filesystem>

namespace hoarvale::settings {

// Where batch runs keep the files their results replace: "backups" in the program's data folder (see
// ProgramDataFolder).
std::filesystem::path BackupsFolder();

}  // namespace hoarvale::settings
