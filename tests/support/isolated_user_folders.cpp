#include "support/isolated_user_folders.h"

#include <cstdlib>

#include "support/environment_variables.h"
#include "support/test_registry_keys.h"

namespace hoarvale::testing {

IsolatedUserFolders::IsolatedUserFolders()
{
    const std::pair<const char *, std::filesystem::path> folders[] = {
        {"XDG_CONFIG_HOME", ConfigHome()},
        {"XDG_CONFIG_DIRS", ConfigDir()},
        {"XDG_RUNTIME_DIR", RuntimeDir()},
        {"XDG_CACHE_HOME", CacheHome()},
        {"XDG_DATA_HOME", DataHome()},
#ifndef _WIN32
        // A Windows program started from a test under Wine would take these for its own Wine's; nothing there reads
        // them.
        {"HOME", Home()},
        {"WINEPREFIX", WinePrefix()},
#else
        {"LOCALAPPDATA", LocalAppData()},
#endif
    };
    for (const auto &[name, folder] : folders) {
        const char *old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        std::filesystem::create_directories(folder);
        SetVariable(name, folder.string());
    }
    // A real runtime folder is the user's own and private.
    std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
#ifdef _WIN32
    ClearTestKeys(TestRoot::Both);
#endif
}

std::filesystem::path IsolatedUserFolders::BackupStore() const
{
#ifdef _WIN32
    return LocalAppData() / "Hoarvale" / "backups";
#else
    return DataHome() / "hoarvale" / "backups";
#endif
}

IsolatedUserFolders::~IsolatedUserFolders()
{
#ifdef _WIN32
    ClearTestKeys(TestRoot::Both);
#endif
    for (const auto &[name, value] : saved_) {
        if (value)
            SetVariable(name.c_str(), *value);
        else
            RemoveVariable(name.c_str());
    }
}

}  // namespace hoarvale::testing
