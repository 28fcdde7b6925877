#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/backup_run.h"
#include "batch/backup_store.h"
#include "platform/files/replacement_file.h"
#include "season/season.h"
#include "texture_file/texture_file.h"

namespace hoarvale::batch {

// How many written results may wait for their places at once; each holds its file open until it is placed.
inline constexpr std::size_t kMaxWaitingResults = 8;

// Puts the results of a batch run in their destinations' places on a thread of its own, given a second processor,
// each file a result replaces kept first (see BackupRun), while the run reads and writes the next texture: keeping a
// file and placing its result is folder work that costs about as much as the rest of a result. What became of each
// result is told in the order the results were handed over, on the thread that asks.
class ResultPlacer {
public:
    // What became of one result: in its place, or not, and the destination as it was.
    struct Placed {
        std::string destination;
        std::error_code error;
    };

    ResultPlacer(std::filesystem::path store, season::Season season, BackupLimits limits = {});
    // Places every result handed over, then ends the run's backups (which prunes the store).
    ~ResultPlacer();
    ResultPlacer(const ResultPlacer &) = delete;
    ResultPlacer &operator=(const ResultPlacer &) = delete;

    // What a result must be written with to be placed here (see TextureSelection::WriteResultBeside).
    const texture_file::ResultPlacement &Placement() const { return placement_; }
    // Hands over a result written beside its destination with Placement(); waits while kMaxWaitingResults wait.
    void Place(std::unique_ptr<platform::ReplacementFile> result, std::string destination);
    // What became of the results placed since the last call, in the order handed over; with `everything`, it
    // first waits until every result handed over is placed.
    std::vector<Placed> Done(bool everything = false);
    // Whether any result handed over is not yet told by Done, and whether one goes to the destination, its name
    // compared without regard to letter case (see platform::SameFilePath).
    bool HoldsAny() const { return !untold_.empty(); }
    bool Holds(const std::string &destination) const;

private:
    struct Waiting {
        std::unique_ptr<platform::ReplacementFile> result;
        std::string destination;
    };

    // Keeps what the result replaces and puts it in its place, without the lock.
    Placed PlaceNow(Waiting &waiting);
    void Work();

    BackupRun backups_;
    texture_file::ResultPlacement placement_;
    // The destinations handed over and not yet told, oldest first; only the handing thread uses them.
    std::deque<std::string> untold_;
    std::mutex mutex_;
    // The worker waits for a result or the end, the handing thread for room or for everything placed.
    std::condition_variable handed_;
    std::condition_variable placedOne_;
    std::deque<Waiting> waiting_;
    bool placing_ = false;
    std::vector<Placed> placed_;
    bool ending_ = false;
    // None where the process has one processor: then every result is placed as it is handed over.
    std::thread worker_;
};

}  // namespace hoarvale::batch
