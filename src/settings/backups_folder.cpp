/*
 * Builds the backups path from the program's data folder, creating nothing here.
 */
#include "settings/backups_folder.h"

#include "settings/program_folders.h"

namespace hoarvale::settings {

std::filesystem::path BackupsFolder()
{
    return ProgramDataFolder() / "backups";
}

}  // namespace hoarvale::settings
