#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "batch/backup_store.h"
#include "season/season.h"

namespace hoarvale::batch {

// How often a run writes its manifest's new lines at most.
inline constexpr std::chrono::milliseconds kManifestWriteInterval{100};

// Keeps the files one batch run replaces, in a run folder of the store (see backup_store.h) made when the first
// file is kept; a run whose results go to another folder starts another run folder. Once its replacement is complete,
// a file is moved into the store where both are on one file system, and its replacement linked in the place left free;
// elsewhere it is linked or copied into the store first and replaced as any file. Once the run is over, the oldest runs
// beyond the limits go.
class BackupRun {
public:
    BackupRun(std::filesystem::path store, season::Season season, BackupLimits limits = {});
    ~BackupRun();
    BackupRun(const BackupRun &) = delete;
    BackupRun &operator=(const BackupRun &) = delete;

    // Keeps the file that stands at the destination, about to be replaced, which may leave the destination free;
    // empty when it is kept, or when it is a result this run wrote already. Its size is looked up unless given. The
    // error's message says that the file could not be kept, and why; the destination is then as it was.
    std::error_code Keep(const std::filesystem::path &destination, std::optional<std::uintmax_t> size = std::nullopt);
    // Settles the file Keep kept last: its replacement is in place (the manifest notes what it is), or was not
    // written, and the file kept goes back where it was, or stays kept where something else stands there now.
    void Settle(const std::filesystem::path &destination, bool replaced);

private:
    // Makes the run folder for results in this destination folder; an error when it cannot be made.
    std::error_code Begin(const std::filesystem::path &folder);
    // Ends the run folder: one that keeps nothing goes.
    void End();
    // Notes a kept file in the manifest, with what the run left at its destination. The lines are written a few at a
    // time: a run stopped before they are holds the file kept all the same, as one with nothing written in its place.
    void Note(const std::string &name, KeptFile result);
    void WriteManifest(std::chrono::steady_clock::time_point now);

    std::filesystem::path store_;
    season::Season season_;
    BackupLimits limits_;
    std::filesystem::path destinationFolder_;
    // The destination folder as the run names it.
    std::filesystem::path givenFolder_;
    std::filesystem::path runFolder_;
    std::ofstream manifest_;
    // The manifest's lines not written yet, and when it was written last.
    std::string unwritten_;
    std::chrono::steady_clock::time_point lastWrite_;
    // The files kept in this run folder, by name, with their sizes.
    std::map<std::string, std::uintmax_t> kept_;
    // The name Keep kept last, whether it was kept just then and whether it was moved out of the destination's
    // place, until it is settled.
    std::optional<std::string> pending_;
    std::filesystem::path pendingDestination_;
    bool pendingIsNew_ = false;
    bool pendingMoved_ = false;
    bool anyRun_ = false;
};

// The error of a file that could not be kept before its replacement, with the system's reason.
std::error_code NotKeptError(std::error_code reason);

}  // namespace hoarvale::batch
