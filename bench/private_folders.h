#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace hoarvale::bench {

// Makes a new folder for this run and points the user's settings, work-file and cache folders into it, so that a
// benchmark never reads or changes the settings and files of whoever runs it. Nothing when the folder cannot be made.
inline std::optional<std::filesystem::path> UsePrivateUserFolders(const std::string &name)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        return std::nullopt;
    const fs::path folder = pattern;
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
        const fs::path place = folder / variable;
        fs::create_directories(place);
        fs::permissions(place, fs::perms::owner_all, fs::perm_options::replace);
        setenv(variable, place.c_str(), 1);
    }
    return folder;
}

}  // namespace hoarvale::bench
