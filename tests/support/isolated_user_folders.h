#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace hoarvale::testing {

// Points XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_RUNTIME_DIR, XDG_CACHE_HOME, XDG_DATA_HOME, HOME and WINEPREFIX into a
// fresh folder for the object's life, so no test touches the real user's files; the previous values come back
// afterwards.
// On Windows, where the registry is real, it also clears the keys the tests use when it starts and when it ends,
// points LOCALAPPDATA (the work files and the kept runs) into the folder too, and HOME and WINEPREFIX stay as they
// are.
class IsolatedUserFolders {
public:
    IsolatedUserFolders();
    ~IsolatedUserFolders();
    IsolatedUserFolders(const IsolatedUserFolders &) = delete;
    IsolatedUserFolders &operator=(const IsolatedUserFolders &) = delete;

    const std::filesystem::path &root() const { return root_.path(); }
    std::filesystem::path ConfigHome() const { return root_ / "config"; }
    std::filesystem::path ConfigDir() const { return root_ / "xdg"; }
    std::filesystem::path RuntimeDir() const { return root_ / "runtime"; }
    std::filesystem::path CacheHome() const { return root_ / "cache"; }
    std::filesystem::path DataHome() const { return root_ / "data"; }
    std::filesystem::path Home() const { return root_ / "home"; }
    // An empty folder until a test makes a prefix in it.
    std::filesystem::path WinePrefix() const { return root_ / "wine"; }
    std::filesystem::path LocalAppData() const { return root_ / "local"; }
    // Where the kept runs of batches go, found independently of the program.
    std::filesystem::path BackupStore() const;

private:
    TempDir root_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace hoarvale::testing
