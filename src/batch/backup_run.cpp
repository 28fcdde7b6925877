#include "batch/backup_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/base/native_path.h"
#include "platform/files/replacement_file.h"
#include "platform/files/user_folders.h"

namespace hoarvale::batch {

namespace {

namespace fs = std::filesystem;

class NotKeptCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "backup"; }
    std::string message(int reason) const override
    {
        return "the file it replaces could not be kept: " + std::generic_category().message(reason);
    }
};

// When a run begins: its folder's name, which sorts runs by time, and the time as the manifest shows it.
struct RunTime {
    std::string stamp;
    std::string shown;
};

RunTime Now()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss time(floor<milliseconds>(now - day));
    char stamp[32];
    char shown[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02u-%02d%02d%02d-%03d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    std::snprintf(shown, sizeof shown, "%04d-%02u-%02u %02d:%02d:%02d UTC", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return {stamp, shown};
}

// The store holds the user's own files, so no one else may look into it. Empty when it is there.
std::error_code MakeStore(const fs::path &store)
{
#ifdef _WIN32
    std::error_code error;
    fs::create_directories(store, error);
    if (!error && !fs::is_directory(store, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    return error;
#else
    errno = 0;
    if (platform::MakePrivateFolder(store))
        return {};
    return {errno != 0 ? errno : EACCES, std::generic_category()};
#endif
}

// How many names a run folder tries when runs begin within the same millisecond.
constexpr int kRunNameAttempts = 100;

// Where a file copied into the store is written until it is whole.
constexpr std::string_view kCopyingName = "copying";

}  // namespace

std::error_code NotKeptError(std::error_code reason)
{
    static const NotKeptCategory category;
    return {reason.value() != 0 ? reason.value() : EIO, category};
}

BackupRun::BackupRun(fs::path store, season::Season season, BackupLimits limits)
    : store_(std::move(store)), season_(season), limits_(limits)
{
}

BackupRun::~BackupRun()
{
    End();
    if (anyRun_)
        PruneBackupRuns(store_, limits_);
}

std::error_code BackupRun::Keep(const fs::path &destination, std::optional<std::uintmax_t> size)
{
    pending_.reset();
    pendingMoved_ = false;
    std::error_code error;
    // The folder as given is made absolute only when it changes: a run keeps many files of one folder.
    if (runFolder_.empty() || destination.parent_path() != givenFolder_) {
        const fs::path folder = fs::absolute(destination, error).parent_path();
        if (error)
            return NotKeptError(error);
        if (runFolder_.empty() || folder != destinationFolder_) {
            End();
            if (const std::error_code begun = Begin(folder))
                return NotKeptError(begun);
        }
        givenFolder_ = destination.parent_path();
    }
    const std::string name = platform::TextOf(destination.filename());
    pending_ = name;
    pendingDestination_ = destination;
    // A destination this run wrote once already holds its own result, which nobody had before it.
    pendingIsNew_ = !kept_.contains(name);
    if (!pendingIsNew_)
        return {};
    const fs::path kept = KeptFilesOf(runFolder_) / destination.filename();
    // Looked at first: once moved, a relative link may lead elsewhere.
    std::error_code ignored;
    if (!size) {
        size = fs::file_size(destination, ignored);
        if (ignored)
            size = 0;
    }
    kept_[name] = *size;
    // The file in the run's files folder is its record until the manifest notes its result: a run killed before its
    // result takes the place left can still put it back.
    if (!platform::MoveToFreeName(destination, kept)) {
        pendingMoved_ = true;
        return {};
    }
    // Across file systems the file is linked or copied instead, a link itself as a link, and stays where it is until
    // its replacement takes its place.
    fs::create_hard_link(destination, kept, error);
    if (error) {
        error.clear();
        if (fs::is_symlink(fs::symlink_status(destination, error))) {
            fs::copy_symlink(destination, kept, error);
        } else if (!error) {
            // Copied under a name outside the files folder first, so a run stopped part way never lists half a file.
            const fs::path copying = runFolder_ / kCopyingName;
            fs::remove(copying, ignored);
            fs::copy_file(destination, copying, error);
            if (!error)
                fs::rename(copying, kept, error);
            if (error)
                fs::remove(copying, ignored);
        }
    }
    if (error) {
        fs::remove(kept, ignored);
        kept_.erase(name);
        pending_.reset();
        return NotKeptError(error);
    }
    return {};
}

void BackupRun::Settle(const fs::path &destination, bool replaced)
{
    if (!pending_ || *pending_ != platform::TextOf(destination.filename()))
        return;
    const std::string name = std::move(*pending_);
    pending_.reset();
    if (replaced) {
        Note(name, ResultOf(destination).value_or(KeptFile{}));
        return;
    }
    if (!pendingIsNew_)
        return;
    const fs::path kept = KeptFilesOf(runFolder_) / destination.filename();
    if (!pendingMoved_) {
        std::error_code ignored;
        fs::remove(kept, ignored);
        kept_.erase(name);
        return;
    }
    if (!platform::MoveToFreeName(kept, destination)) {
        kept_.erase(name);
        return;
    }
    // Something took the free place meanwhile: the file stays kept, and a restore asks before it replaces that.
    Note(name, KeptFile{{}, 0, 0, kNothingWritten});
}

void BackupRun::Note(const std::string &name, KeptFile result)
{
    result.name = name;
    result.size = kept_[name];
    unwritten_ += ManifestFileLine(result);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWrite_ >= kManifestWriteInterval)
        WriteManifest(now);
}

void BackupRun::WriteManifest(std::chrono::steady_clock::time_point now)
{
    manifest_ << unwritten_ << std::flush;
    unwritten_.clear();
    lastWrite_ = now;
}

std::error_code BackupRun::Begin(const fs::path &folder)
{
    if (const std::error_code error = MakeStore(store_))
        return error;
    const RunTime time = Now();
    const std::string base = time.stamp + "-" + std::string(season::SeasonName(season_));
    std::error_code error;
    for (int attempt = 1; attempt <= kRunNameAttempts; ++attempt) {
        const fs::path run = store_ / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        if (!fs::create_directory(run, error)) {
            if (error)
                return error;
            continue;
        }
        anyRun_ = true;
        runFolder_ = run;
        destinationFolder_ = folder;
        fs::create_directory(KeptFilesOf(run), error);
        manifest_.open(ManifestOf(run), std::ios::binary | std::ios::trunc);
        if (!error && manifest_) {
            unwritten_ = ManifestHeader(time.shown, season::SeasonName(season_), platform::TextOf(folder));
            WriteManifest(std::chrono::steady_clock::now());
        }
        if (!error && !manifest_)
            error = std::make_error_code(std::errc::io_error);
        if (error)
            End();
        return error;
    }
    return std::make_error_code(std::errc::file_exists);
}

void BackupRun::End()
{
    if (runFolder_.empty())
        return;
    // A file moved out and never settled: what stands in its place now tells whether its replacement got there.
    if (pending_ && pendingMoved_)
        Settle(pendingDestination_, ResultOf(pendingDestination_).has_value());
    WriteManifest(std::chrono::steady_clock::now());
    manifest_.close();
    if (kept_.empty()) {
        std::error_code ignored;
        fs::remove_all(runFolder_, ignored);
    }
    runFolder_.clear();
    destinationFolder_.clear();
    givenFolder_.clear();
    kept_.clear();
    pending_.reset();
}

}  // namespace hoarvale::batch
