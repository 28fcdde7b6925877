#include "batch/backup_run.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <utility>
#include <variant>

#include "batch/backup_store_files.h"
#include "platform/base/native_path.h"

namespace hoarvale::batch {

namespace {

namespace fs = std::filesystem;
using platform::Entry;
using platform::Folder;
using platform::OpenFile;

class NotKeptCategory final : public std::error_category {
public:
    const char *name() const noexcept override { return "backup"; }
    std::string message(int reason) const override
    {
        return "the file it replaces could not be kept: " + std::generic_category().message(reason);
    }
};

// When a run began, as the manifest shows it; the run's number orders runs, never this.
std::string Now()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss time(floor<seconds>(now - day));
    char shown[32];
    std::snprintf(shown, sizeof shown, "%04d-%02u-%02u %02d:%02d:%02d UTC", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return shown;
}

// Where a copy is written until it is whole, so that a run stopped part way lists no half of a file.
constexpr std::string_view kCopyingName = "copying";

// A run folder's name: its number, then its kind.
std::string RunName(std::uint64_t sequence, const std::string &kind)
{
    char number[24];
    std::snprintf(number, sizeof number, "%06llu", static_cast<unsigned long long>(sequence));
    return number + ("-" + kind);
}

}  // namespace

namespace store {

std::error_code NotKeptError(std::error_code reason)
{
    static const NotKeptCategory category;
    const bool generic = reason.category() == std::generic_category() || reason.category() == std::system_category();
    return {generic && reason.value() != 0 ? reason.value() : EIO, category};
}

std::error_code CopyEntry(const Folder &from, std::string_view name, Entry::Kind kind, const Folder &work,
                          std::string_view temporary, const Folder &to, std::optional<unsigned> putBackAs)
{
    work.Remove(temporary);
    std::error_code error;
    if (kind == Entry::Kind::Link) {
        std::string target;
        error = from.ReadLink(name, target);
        if (!error)
            error = work.MakeLink(target, temporary);
    } else {
        OpenFile in;
        OpenFile out;
        error = from.OpenToRead(name, in);
        if (!error)
            error = work.OpenToWrite(temporary, 0600, true, out);
        // Held as a replacement's temporary file is, so that no cleaner takes it for a leftover one.
        if (!error && putBackAs)
            error = out.Lock(false);
        if (!error)
            error = in.CopyTo(out);
        if (!error && putBackAs)
            error = out.SetPermissions(*putBackAs);
        // The copy keeps the file's time, so that a restore sees that what stands is what was kept.
        if (!error)
            error = out.SetModified(in.Look().modified);
        if (!error && putBackAs)
            error = out.Sync();
    }
    if (!error)
        error = work.RenameInto(temporary, to, name);
    if (error)
        work.Remove(temporary);
    return error;
}

std::error_code KeepEntry(const Folder &from, std::string_view name, const Entry &standing, const Folder &run,
                          const Folder &files)
{
    if (standing.kind != Entry::Kind::Link && standing.kind != Entry::Kind::Regular)
        return platform::NotARegularFileError();
    // Only the user's own private file (or a link) may be the store's file itself; any other is copied, as the user's.
    if ((standing.kind == Entry::Kind::Link || standing.IsPrivate()) && !from.LinkInto(name, files, name))
        return {};
    return CopyEntry(from, name, standing.kind, run, kCopyingName, files, std::nullopt);
}

}  // namespace store

BackupRun::BackupRun(fs::path store, std::string kind, BackupLimits limits)
    : storePath_(std::move(store)), kind_(std::move(kind)), limits_(limits)
{
}

BackupRun::~BackupRun()
{
    End();
}

std::optional<std::string> BackupRun::Enter(const fs::path &folder)
{
    Folder opened;
    std::optional<std::string> message;
    // A folder that cannot be opened takes no result either: each write fails as it would anyway.
    if (Folder::Open(folder, opened))
        End();
    else
        message = Enter(std::move(opened));
    given_ = folder;
    return message;
}

std::optional<std::string> BackupRun::Enter(Folder folder)
{
    End();
    if (!store_.IsOpen() && !notMade_) {
        auto opened = store::OpenStore(storePath_, true);
        if (auto *message = std::get_if<std::string>(&opened))
            return std::move(*message);
        // A store that cannot be made keeps nothing: only results that replace nothing are written.
        notMade_ = std::get<store::OpenedStore>(opened).notMade;
        store_ = std::move(std::get<store::OpenedStore>(opened).folder);
    }
    if (notMade_) {
        destination_ = std::move(folder);
        return std::nullopt;
    }
    auto lock = store::LockDestination(store_, folder.Look());
    if (const auto *error = std::get_if<std::error_code>(&lock)) {
        if (*error == std::errc::operation_would_block)
            return "another batch or restore is writing into '" + platform::TextOf(folder.Path()) +
                   "'; run this one once it has ended";
        return "cannot lock '" + platform::TextOf(folder.Path()) + "' in the backup store '" +
               platform::TextOf(storePath_) + "': " + error->message();
    }
    destinationLock_ = std::move(std::get<OpenFile>(lock));
    destination_ = std::move(folder);
    return std::nullopt;
}

std::error_code BackupRun::Keep(std::string_view name)
{
    if (!destination_.IsOpen())
        return store::NotKeptError(std::make_error_code(std::errc::bad_file_descriptor));
    const Entry standing = destination_.Look(name);
    if (standing.kind == Entry::Kind::Nothing || written_.contains(standing.identity))
        return {};
    if (notMade_)
        return store::NotKeptError(notMade_);
    if (pending_.contains(name) || noted_.contains(name))
        return store::NotKeptError(std::make_error_code(std::errc::file_exists));
    if (!run_.IsOpen())
        if (const std::error_code error = Begin())
            return store::NotKeptError(error);
    if (const std::error_code error = store::KeepEntry(destination_, name, standing, run_, files_))
        return store::NotKeptError(error);
    pending_.emplace(std::string(name), KeptFile{std::string(name), standing.size, 0, kNothingWritten,
                                                 standing.kind == Entry::Kind::Regular ? standing.permissions : 0777});
    return {};
}

void BackupRun::Settle(std::string_view name, bool placed)
{
    const Entry result = placed ? destination_.Look(name) : Entry{};
    if (result.kind == Entry::Kind::Regular)
        written_.insert(result.identity);
    const auto kept = pending_.find(name);
    if (kept == pending_.end()) {
        // A name written again: its line says what stands there now, and the manifest is written once more at the end.
        const auto noted = noted_.find(name);
        if (noted != noted_.end() && placed) {
            noted->second.resultSize = result.size;
            noted->second.resultTime = result.modified;
            rewrite_ = true;
        }
        return;
    }
    KeptFile file = std::move(kept->second);
    pending_.erase(kept);
    if (!placed) {
        // A result that failed after its place was freed leaves it empty: the file kept goes back. One that cannot
        // stays kept, as a file with nothing written in its place.
        const bool emptied = destination_.Look(name).kind == Entry::Kind::Nothing;
        if (!emptied || !files_.LinkInto(name, destination_, name)) {
            files_.Remove(name);
            return;
        }
        manifest_.Append(store::ManifestFileLine(file));
        noted_.emplace(file.name, std::move(file));
        ++keptCount_;
        return;
    }
    file.resultSize = result.size;
    file.resultTime = result.kind == Entry::Kind::Regular ? result.modified : kNothingWritten;
    // A line lost to a full disk only leaves the file listed as one with nothing written in its place.
    manifest_.Append(store::ManifestFileLine(file));
    noted_.emplace(file.name, std::move(file));
    ++keptCount_;
}

std::error_code BackupRun::Begin()
{
    auto lock = store::LockStore(store_);
    if (const auto *error = std::get_if<std::error_code>(&lock))
        return *error;
    record_ = {};
    record_.time = Now();
    record_.season = kind_;
    // Without links, as a restore walks it.
    std::error_code unresolved;
    fs::path folder = fs::canonical(destination_.Path(), unresolved);
    if (unresolved)
        folder = fs::absolute(destination_.Path(), unresolved);
    record_.folder = platform::TextOf(folder);
    record_.folderIdentity = destination_.Look().identity;
    std::error_code error;
    for (record_.sequence = store::NextSequence(store_);; ++record_.sequence) {
        name_ = RunName(record_.sequence, kind_);
        error = store_.MakeFolder(name_, 0700);
        if (error != std::errc::file_exists)
            break;
    }
    if (!error)
        error = store_.OpenFolder(name_, run_);
    if (!error)
        error = run_.MakeFolder(store::kKeptFolderName, 0700);
    if (!error)
        error = run_.OpenFolder(store::kKeptFolderName, files_);
    if (!error)
        error = run_.OpenToWrite(store::kManifestName, 0600, true, manifest_);
    // Held until the run ends, so that pruning leaves it alone.
    if (!error)
        error = manifest_.Lock(false);
    if (!error)
        error = manifest_.Append(store::ManifestHeader(record_));
    if (error) {
        manifest_ = {};
        files_ = {};
        run_ = {};
        if (!name_.empty())
            store_.Remove(name_);
        name_.clear();
        return error;
    }
    return {};
}

void BackupRun::End()
{
    if (run_.IsOpen()) {
        // A file kept whose result never got there stays kept, as one with nothing written in its place.
        for (auto &[name, file] : pending_) {
            manifest_.Append(store::ManifestFileLine(file));
            noted_.emplace(name, std::move(file));
            ++keptCount_;
        }
        pending_.clear();
        if (noted_.empty()) {
            manifest_ = {};
            store_.Remove(name_);
        } else if (auto lock = store::LockStore(store_); std::holds_alternative<OpenFile>(lock)) {
            // While its manifest is still locked, so that this run is never taken for an old one.
            store::Prune(store_, limits_);
        }
        // Windows renames nothing over a file held open.
        manifest_ = {};
        if (!noted_.empty() && rewrite_) {
            std::string text = store::ManifestHeader(record_);
            for (const auto &[name, file] : noted_)
                text += store::ManifestFileLine(file);
            store::RewriteManifest(run_, text);
        }
    }
    manifest_ = {};
    files_ = {};
    run_ = {};
    name_.clear();
    noted_.clear();
    pending_.clear();
    written_.clear();
    rewrite_ = false;
    destinationLock_ = {};
    destination_ = {};
    given_.clear();
}

}  // namespace hoarvale::batch
