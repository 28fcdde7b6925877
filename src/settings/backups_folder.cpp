/*
 * Joins the backups folder's name onto the user's data folder, capitalised on Windows and in lower
 * case elsewhere.
 */
#include "settings/backups_folder.h"

#include "platform/files/user_folders.h"

namespace hoarvale::settings {

std::filesystem::path BackupsFolder()
{
#ifdef _WIN32
    return platform::LocalAppDataFolder() / "Hoarvale" / "backups";
#else
    return platform::UserDataFolder() / "hoarvale" / "backups";
#endif
}

}  // namespace hoarvale::settings
