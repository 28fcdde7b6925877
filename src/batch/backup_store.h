#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

// The files that batch runs replaced, kept in a folder of their own a run, and how they are put back. The store is
// the user's: every use checks that it, each run folder and each kept file is no link, the user's own, and writable
// by no one else, and a store that fails is refused with its path named. Runs are numbered in the order they began,
// under the store's lock; each run folder holds the files under their own names in "files" and a manifest: its
// number, when it was, its season (or that it was a restore), the destination folder and its identity, and each
// file's name and size with what the run wrote in its place.
namespace hoarvale::batch {

// How much the store keeps: the newest runs up to this many and this many bytes in all.
inline constexpr int kKeptRuns = 10;
inline constexpr std::uintmax_t kKeptBytes = std::uintmax_t{1} << 30;

struct BackupLimits {
    int runs = kKeptRuns;
    std::uintmax_t bytes = kKeptBytes;
};

// The result time noted for a kept file whose result never took its place: no file's time.
inline constexpr std::int64_t kNothingWritten = INT64_MIN;

// One file a run replaced.
struct KeptFile {
    std::string name;
    std::uintmax_t size = 0;  // The file kept.
    // What the run wrote in its place, which a restore expects to find there: its size and modification time.
    std::uintmax_t resultSize = 0;
    std::int64_t resultTime = kNothingWritten;
    // The kept file's permissions, which it takes again when it is put back.
    unsigned permissions = 0644;
};

// One run's folder, as its manifest tells it.
struct BackupRunRecord {
    std::string name;            // The run folder's name.
    std::uint64_t sequence = 0;  // Its number: later runs have larger ones.
    std::string time;            // When it began, "YYYY-MM-DD HH:MM:SS UTC"; only shown.
    std::string season;          // The season's name, or "restore" for the files a restore replaced.
    std::string folder;          // The destination folder.
    // The destination folder's device and number when the run began; none in a run of an older store.
    std::optional<std::pair<std::uintmax_t, std::uintmax_t>> folderIdentity;
    std::vector<KeptFile> files;
    std::uintmax_t bytes = 0;  // The sizes of its files added up (at most UINTMAX_MAX).
    bool inProgress = false;   // A run still writing holds its manifest locked.

    bool IsRestore() const;
};

// Why the store cannot be used, naming it; none when it can, or is not there yet. Without `lookAtFiles` the kept
// files themselves are not looked at, as for a batch, which never reads them.
std::optional<std::string> BackupStoreProblem(const std::filesystem::path &store, bool lookAtFiles = true);

// The runs in the store, oldest first; none when the store fails its check (see BackupStoreProblem).
std::vector<BackupRunRecord> ListBackupRuns(const std::filesystem::path &store);

// The newest batch run of the runs, as ListBackupRuns orders them: what a restore with no run named puts back, a
// restore's own run being put back only by name. None when there is no batch run.
const BackupRunRecord *NewestBatchRun(const std::vector<BackupRunRecord> &runs);

// What a restore did with one file of the run.
struct RestoredFile {
    enum class Outcome {
        PutBack,
        // What stands at the destination is not what the run wrote there: left as it is unless forced.
        Changed,
        // Not put back: the reason says why. The file stays in the run.
        Failed,
    };
    std::string name;
    Outcome outcome = Outcome::PutBack;
    std::error_code reason;
};

struct RestoreReport {
    std::string run;
    std::string folder;
    std::vector<RestoredFile> files;
    // The run that keeps what the restore replaced, which names it to undo the restore; empty when nothing was.
    std::string keptRun;

    // How many files came to the outcome.
    std::size_t Count(RestoredFile::Outcome outcome) const;
};

// Puts the files of the named run back where the run replaced them; with no name, of the newest batch run (a run a
// restore made is put back only when named). The destination folder is reached without following a link and must
// be the folder the run wrote into. Only a regular file is ever written there, and what stands in a place is kept
// first in a run of its own. A file whose place holds anything but what the run wrote is left as it is unless
// `force`; a device, pipe or folder is never replaced. A file leaves the run once it is back; a run emptied so goes.
// A message when there is no such run, or the store or the folder fails.
std::variant<RestoreReport, std::string> RestoreBackupRun(const std::filesystem::path &store,
                                                          std::optional<std::string_view> run, bool force);

// What a restore of the run without `force` would leave as it is: the names of its files whose places hold anything
// but what the run wrote there (or the very file kept), in the run's order, by the same rules. Asked before a restore,
// so that the user can be told of them before anything is replaced; it changes nothing.
std::vector<std::string> ChangedSinceRun(const std::filesystem::path &store, const BackupRunRecord &run);

}  // namespace hoarvale::batch
