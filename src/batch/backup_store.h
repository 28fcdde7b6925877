#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

// The files that batch runs replaced, kept in a folder of their own a run, and how they are put back. Each run's
// folder holds the files under their own names in "files" and a manifest: when the run was, its season, the
// destination folder, and each file's name and size with what the run wrote in its place.
namespace hoarvale::batch {

// How much the store keeps: the newest runs up to this many and this many bytes in all.
inline constexpr int kKeptRuns = 10;
inline constexpr std::uintmax_t kKeptBytes = std::uintmax_t{1} << 30;

struct BackupLimits {
    int runs = kKeptRuns;
    std::uintmax_t bytes = kKeptBytes;
};

// The result time noted for a kept file whose result never took its place, while something else did: no file's
// time, so a restore finds that something changed and leaves it unless forced.
inline constexpr std::int64_t kNothingWritten = INT64_MIN;

// One file a run replaced.
struct KeptFile {
    std::string name;
    std::uintmax_t size = 0;  // The file kept.
    // What the run wrote in its place, which a restore expects to find there: its size and modification time.
    std::uintmax_t resultSize = 0;
    std::int64_t resultTime = 0;
};

// One run's folder, as its manifest tells it.
struct BackupRunRecord {
    std::string name;    // The run folder's name.
    std::string time;    // When it began, "YYYY-MM-DD HH:MM:SS UTC".
    std::string season;  // The season's name.
    std::string folder;  // The destination folder.
    std::vector<KeptFile> files;
    std::uintmax_t bytes = 0;  // The sizes of its files added up, as the store counts it for pruning.
};

// The runs in the store, oldest first. A folder without a manifest the store wrote is none.
std::vector<BackupRunRecord> ListBackupRuns(const std::filesystem::path &store);

// Removes the oldest runs until no more than the limits are kept; the newest run always stays.
void PruneBackupRuns(const std::filesystem::path &store, BackupLimits limits = {});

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
};

// Puts the files of the named run (the newest when none is named) back where the run replaced them, each in the
// place of what stands there now, and removes them from the run; a run emptied so goes. A file whose destination
// holds anything but what the run wrote is left as it is unless `force`. A message when there is no such run.
std::variant<RestoreReport, std::string> RestoreBackupRun(const std::filesystem::path &store,
                                                          std::optional<std::string_view> run, bool force);

// The manifest of a run folder and the folder its files are kept in.
std::filesystem::path ManifestOf(const std::filesystem::path &runFolder);
std::filesystem::path KeptFilesOf(const std::filesystem::path &runFolder);

// The manifest's lines, each ending in a line feed: its first lines, and the line of one file.
std::string ManifestHeader(std::string_view time, std::string_view season, std::string_view folder);
std::string ManifestFileLine(const KeptFile &file);

// The size and modification time of the file at the path as a manifest keeps them; none when it is not a file.
std::optional<KeptFile> ResultOf(const std::filesystem::path &path);

}  // namespace hoarvale::batch
