#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "batch/backup_store.h"
#include "platform/files/handles.h"

namespace hoarvale::batch {

// Keeps the files one run replaces in a run folder of the store, made when the first file is kept. Before a result
// takes a place, what stands there is kept (see store::KeepEntry) and only then replaced; a run keeps only what stood
// before it began, never its own results. While it writes into a folder it holds that folder against other runs,
// and its run folder against pruning; once it is over, the oldest runs beyond the limits go.
class BackupRun {
public:
    // The kind is the season's name, or "restore" for the files a restore replaces.
    BackupRun(std::filesystem::path store, std::string kind, BackupLimits limits = {});
    ~BackupRun();
    BackupRun(const BackupRun &) = delete;
    BackupRun &operator=(const BackupRun &) = delete;

    // Begins writing into the folder, opened by the path as the user names it or already opened: the store is made
    // and checked, and the folder held against other runs. A message naming what failed, and nothing is written.
    std::optional<std::string> Enter(const std::filesystem::path &folder);
    std::optional<std::string> Enter(platform::Folder folder);
    // The folder entered, and whether it was entered by this path.
    const platform::Folder &Destination() const { return in_.destination; }
    bool IsIn(const std::filesystem::path &folder) const { return !in_.given.empty() && folder == in_.given; }

    // Keeps what stands under the name in the folder entered, which is about to be replaced: empty when it is kept,
    // or when nothing or this run's own result stands there. The error says that the file could not be kept, and
    // why; the place is then as it was and must not be replaced.
    std::error_code Keep(std::string_view name);
    // Once the result took the place (or failed to): the manifest notes what it wrote, or the file kept goes.
    void Settle(std::string_view name, bool placed);

    // The run folder's name; empty while it keeps nothing.
    const std::string &Name() const { return in_.name; }
    // How many files the run kept, in all the folders it entered.
    std::size_t KeptCount() const { return keptCount_; }

private:
    std::error_code Begin();
    void End();

    std::filesystem::path storePath_;
    std::string kind_;
    BackupLimits limits_;
    platform::Folder store_;
    // Why the store could not be made, when it could not.
    std::error_code notMade_;
    // What the run holds while it writes into one folder, all of it let go when it leaves.
    struct Entered {
        platform::Folder destination;
        // The folder as entered by its path; empty when entered already opened.
        std::filesystem::path given;
        platform::OpenFile destinationLock;
        platform::Folder run;
        platform::Folder files;
        platform::OpenFile manifest;
        std::string name;
        BackupRunRecord record;
        // Kept and not yet settled, and kept with their results noted, by name.
        std::map<std::string, KeptFile, std::less<>> pending;
        std::map<std::string, KeptFile, std::less<>> noted;
        // The results this run wrote, which it never keeps.
        std::set<platform::FileIdentity> written;
        bool rewrite = false;
    };
    Entered in_;
    std::size_t keptCount_ = 0;
};

}  // namespace hoarvale::batch
