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

// The error of a file that could not be kept before its replacement, with the system's reason.
std::error_code NotKeptError(std::error_code reason)
{
    static const NotKeptCategory category;
    const bool generic = reason.category() == std::generic_category() || reason.category() == std::system_category();
    return {generic && reason.value() != 0 ? reason.value() : EIO, category};
}

}  // namespace

namespace store {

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
    in_.given = folder;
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
        in_.destination = std::move(folder);
        return std::nullopt;
    }
    const Entry entered = folder.Look();
    auto lock = store::Lock(store_, &entered);
    if (const auto *error = std::get_if<std::error_code>(&lock)) {
        if (*error == std::errc::operation_would_block)
            return "another batch or restore is writing into '" + platform::TextOf(folder.Path()) +
                   "'; run this one once it has ended";
        return "cannot lock '" + platform::TextOf(folder.Path()) + "' in the backup store '" +
               platform::TextOf(storePath_) + "': " + error->message();
    }
    in_.destinationLock = std::move(std::get<OpenFile>(lock));
    in_.destination = std::move(folder);
    return std::nullopt;
}

std::error_code BackupRun::Keep(std::string_view name)
{
    if (!in_.destination.IsOpen())
        return NotKeptError(std::make_error_code(std::errc::bad_file_descriptor));
    const Entry standing = in_.destination.Look(name);
    if (standing.kind == Entry::Kind::Nothing || in_.written.contains(standing.identity))
        return {};
    if (notMade_)
        return NotKeptError(notMade_);
    if (in_.pending.contains(name) || in_.noted.contains(name))
        return NotKeptError(std::make_error_code(std::errc::file_exists));
    if (!in_.run.IsOpen())
        if (const std::error_code error = Begin())
            return NotKeptError(error);
    if (const std::error_code error = store::KeepEntry(in_.destination, name, standing, in_.run, in_.files))
        return NotKeptError(error);
    in_.pending.emplace(std::string(name),
                        KeptFile{std::string(name), standing.size, 0, kNothingWritten,
                                 standing.kind == Entry::Kind::Regular ? standing.permissions : 0777});
    return {};
}

void BackupRun::Settle(std::string_view name, bool placed)
{
    const Entry result = placed ? in_.destination.Look(name) : Entry{};
    if (result.kind == Entry::Kind::Regular)
        in_.written.insert(result.identity);
    const auto kept = in_.pending.find(name);
    if (kept == in_.pending.end()) {
        // A name written again: its line says what stands there now, and the manifest is written once more at the end.
        const auto noted = in_.noted.find(name);
        if (noted != in_.noted.end() && placed) {
            noted->second.resultSize = result.size;
            noted->second.resultTime = result.modified;
            in_.rewrite = true;
        }
        return;
    }
    KeptFile file = std::move(kept->second);
    in_.pending.erase(kept);
    // A result that failed after its place was freed leaves it empty: the file kept goes back. One that cannot
    // stays kept, as a file with nothing written in its place.
    if (!placed &&
        (in_.destination.Look(name).kind != Entry::Kind::Nothing || !in_.files.LinkInto(name, in_.destination, name))) {
        in_.files.Remove(name);
        return;
    }
    file.resultSize = result.size;
    file.resultTime = result.kind == Entry::Kind::Regular ? result.modified : kNothingWritten;
    // A line lost to a full disk only leaves the file listed as one with nothing written in its place.
    in_.manifest.Append(store::ManifestFileLine(file));
    in_.noted.emplace(file.name, std::move(file));
    ++keptCount_;
}

std::error_code BackupRun::Begin()
{
    auto lock = store::Lock(store_);
    if (const auto *error = std::get_if<std::error_code>(&lock))
        return *error;
    in_.record.time = Now();
    in_.record.season = kind_;
    // Without links, as a restore walks it.
    std::error_code unresolved;
    fs::path folder = fs::canonical(in_.destination.Path(), unresolved);
    if (unresolved)
        folder = fs::absolute(in_.destination.Path(), unresolved);
    in_.record.folder = platform::TextOf(folder);
    in_.record.folderIdentity = in_.destination.Look().identity;
    std::error_code error;
    for (in_.record.sequence = store::NextSequence(store_);; ++in_.record.sequence) {
        in_.name = RunName(in_.record.sequence, kind_);
        error = store_.MakeFolder(in_.name, 0700);
        if (error != std::errc::file_exists)
            break;
    }
    if (!error)
        error = store_.OpenFolder(in_.name, in_.run);
    if (!error)
        error = in_.run.MakeFolder(store::kKeptFolderName, 0700);
    if (!error)
        error = in_.run.OpenFolder(store::kKeptFolderName, in_.files);
    if (!error)
        error = in_.run.OpenToWrite(store::kManifestName, 0600, true, in_.manifest);
    // Held until the run ends, so that pruning leaves it alone.
    if (!error)
        error = in_.manifest.Lock(false);
    if (!error)
        error = in_.manifest.Append(store::ManifestHeader(in_.record));
    if (error) {
        in_.manifest = {};
        in_.files = {};
        in_.run = {};
        if (!in_.name.empty())
            store_.Remove(in_.name);
        in_.name.clear();
        return error;
    }
    return {};
}

void BackupRun::End()
{
    if (in_.run.IsOpen()) {
        // A file kept whose result never got there stays kept, as one with nothing written in its place.
        for (auto &[name, file] : in_.pending) {
            in_.manifest.Append(store::ManifestFileLine(file));
            in_.noted.emplace(name, std::move(file));
            ++keptCount_;
        }
        in_.pending.clear();
        if (in_.noted.empty()) {
            in_.manifest = {};
            store_.Remove(in_.name);
        } else if (auto lock = store::Lock(store_); std::holds_alternative<OpenFile>(lock)) {
            // While its manifest is still locked, so that this run is never taken for an old one.
            store::Prune(store_, limits_);
        }
        // Windows renames nothing over a file held open.
        in_.manifest = {};
        if (!in_.noted.empty() && in_.rewrite) {
            std::string text = store::ManifestHeader(in_.record);
            for (const auto &[name, file] : in_.noted)
                text += store::ManifestFileLine(file);
            store::RewriteManifest(in_.run, text);
        }
    }
    in_ = {};
}

}  // namespace hoarvale::batch
