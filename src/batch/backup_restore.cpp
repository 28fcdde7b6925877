// Putting a run's files back: by handles on the folder the run wrote into, never through a link, and undoably.
#include <algorithm>
#include <utility>

#include "batch/backup_run.h"
#include "batch/backup_store.h"
#include "batch/backup_store_files.h"
#include "platform/base/native_path.h"
#include "platform/files/temporary_names.h"

namespace hoarvale::batch {

namespace {

namespace fs = std::filesystem;
using platform::Entry;
using platform::Folder;
using platform::OpenFile;

// Whether the place holds the very file that was kept: a run stopped before its result took the place.
bool IsTheKeptFile(const Entry &standing, const Entry &kept, const KeptFile &file)
{
    // An empty place has no file to compare, so its identity is not looked at.
    if (standing.kind == Entry::Kind::Nothing)
        return false;
    // KeepEntry links a file into the store where it can, and then the place and the store name
    // one and the same file until a result replaces it.
    if (standing.identity == kept.identity)
        return true;
    // A copy keeps the file's size and time.
    return file.resultTime == kNothingWritten && standing.kind == Entry::Kind::Regular &&
           kept.kind == Entry::Kind::Regular && standing.size == kept.size && standing.modified == kept.modified;
}

// Judged by the size and time that Settle noted, without reading the contents. A link in the
// place, or a file noted with nothing written, never matches.
bool IsWhatTheRunWrote(const Entry &standing, const KeptFile &file)
{
    return standing.kind == Entry::Kind::Regular && file.resultTime != kNothingWritten &&
           standing.size == file.resultSize && standing.modified == file.resultTime;
}

// Moves the kept file back into the place, replacing what stands there.
std::error_code PutBack(const Folder &files, std::string_view name, const Entry &kept, const KeptFile &file,
                        const Folder &place)
{
    // A copy in the store was made with mode 0600, and a rename carries a file over as it is, so
    // the noted permissions must be set before the move. Links are passed over.
    if (kept.kind == Entry::Kind::Regular && kept.permissions != file.permissions) {
        OpenFile own;
        if (!files.OpenToRead(name, own))
            own.SetPermissions(file.permissions);
    }
    // Success returns here too: only a move between file systems goes on to the copy.
    const std::error_code error = files.RenameInto(name, place, name);
    if (error != std::errc::cross_device_link)
        return error;
    // Across file systems: a new file (or link) beside the place, renamed over it once whole.
    const std::string temporary =
        platform::replacement::TemporaryPrefix(platform::PathOf(name)) + platform::replacement::RandomLetters();
    // Passing the permissions makes CopyEntry lock and sync a regular file's copy before renaming
    // it, so the kept file is removed only after a whole one stands in the place.
    if (const std::error_code failed =
            store::CopyEntry(files, name, kept.kind, place, temporary, place, file.permissions))
        return failed;
    return files.Remove(name);
}

// Whether what stands in the place is left alone by a restore without force.
bool IsChanged(const Entry &standing, const Entry &kept, const KeptFile &file)
{
    // An empty place is no change, since filling it overwrites nothing. A result noted at 4000
    // bytes and now 4100 long is one, unless it is the kept file itself.
    return standing.kind != Entry::Kind::Nothing && !IsTheKeptFile(standing, kept, file) &&
           !IsWhatTheRunWrote(standing, file);
}

// anyRun tells a store without runs from one that holds only restores' runs, which the choice of
// the newest batch passes over.
std::string NoRunMessage(const fs::path &store, bool anyRun)
{
    const std::string shown = "'" + platform::TextOf(store) + "'";
    if (!anyRun)
        return "no backups are kept in " + shown;
    return "no batch run is kept in " + shown +
           "; a restore's own run is put back by its name ('hoarvale backups' "
           "lists them)";
}

}  // namespace

// A string means that it stopped before the first file was handled; a report means that the loop
// ran, even if some files failed. The run is chosen and its folder checked and locked first. Then,
// for each file, what stands in the place is kept, the old file moved in and the outcome settled.
// Last, the run is removed or its manifest cut down to what is left.
std::variant<RestoreReport, std::string> RestoreBackupRun(const fs::path &path, std::optional<std::string_view> run,
                                                          bool force)
{
    auto opened = store::OpenStore(path, false);
    if (auto *message = std::get_if<std::string>(&opened))
        return std::move(*message);
    store::OpenedStore &store = std::get<store::OpenedStore>(opened);
    if (store.missing)
        return NoRunMessage(path, false);
    auto read = store::ReadRuns(store.folder);
    if (auto *message = std::get_if<std::string>(&read))
        return std::move(*message);
    const std::vector<BackupRunRecord> &runs = std::get<std::vector<BackupRunRecord>>(read);

    const auto named = run ? std::ranges::find(runs, *run, &BackupRunRecord::name) : runs.end();
    // Without a name only a batch can be chosen, while a name may also choose a restore's run. The
    // pointer leads into the list held by read, which must stay alive and unchanged while record
    // is used.
    const BackupRunRecord *chosen = !run ? NewestBatchRun(runs) : named != runs.end() ? &*named : nullptr;
    if (chosen == nullptr && run)
        return "no backup run is named '" + std::string(*run) + "'; 'hoarvale backups' lists them";
    if (chosen == nullptr)
        return NoRunMessage(path, !runs.empty());
    const BackupRunRecord &record = *chosen;
    // A run adds a file's line when its result settles or the run ends, so its list is not
    // complete before then.
    if (record.inProgress)
        return "the run '" + record.name + "' is still writing; restore it once it has ended";

    Folder place;
    const fs::path folder = platform::PathOf(record.folder);
    std::error_code error = Folder::OpenWithoutLinks(folder, place);
    if (error == std::errc::too_many_symbolic_link_levels)
        return "'" + record.folder + "' leads through a link, which a restore never follows; nothing was put back";
    if (error)
        return "cannot open '" + record.folder + "', the folder of " + record.name + ": " + error.message();
    // The same path may lead to another folder by now, whose files are not the run's. A run that
    // noted no identity goes without this check.
    if (record.folderIdentity && place.Look().identity != *record.folderIdentity)
        return "'" + record.folder + "' is no longer the folder " + record.name +
               " wrote into (it was moved or replaced); nothing was put back";

    BackupRun undo(path, std::string(store::kRestoreKind));
    // Enter locks the folder against other batches and restores and takes over place, so from here
    // on the folder is reached through undo.Destination().
    if (auto message = undo.Enter(std::move(place)))
        return std::move(*message);
    Folder runFolder;
    Folder files;
    error = store.folder.OpenFolder(record.name, runFolder);
    if (!error)
        error = runFolder.OpenFolder(store::kKeptFolderName, files);
    if (error)
        return "cannot open the run " + record.name + ": " + error.message();

    RestoreReport report{record.name, record.folder, {}, {}};
    // Begins as the header alone and gains a line for each file not put back, so that a later
    // restore of this run takes up just those.
    std::string manifest = store::ManifestHeader(record);
    for (const KeptFile &file : record.files) {
        RestoredFile restored{file.name, RestoredFile::Outcome::PutBack, {}};
        const Entry kept = files.Look(file.name);
        const Entry standing = undo.Destination().Look(file.name);
        // The old file already stands there, so it counts as put back, with force or without, and
        // only the store's entry goes.
        if (IsTheKeptFile(standing, kept, file)) {
            files.Remove(file.name);
        } else if (standing.kind == Entry::Kind::Directory || standing.kind == Entry::Kind::Other) {
            // Asked before force is, so that even a forced restore does not replace a folder.
            restored = {file.name, RestoredFile::Outcome::Failed, platform::NotARegularFileError()};
        } else if (!force && IsChanged(standing, kept, file)) {
            restored.outcome = RestoredFile::Outcome::Changed;
        } else if (const std::error_code notKept = undo.Keep(file.name)) {
            // What could not be kept is not replaced, or the restore could not be undone. Keep
            // reports no error for an empty place.
            restored = {file.name, RestoredFile::Outcome::Failed, notKept};
        } else {
            const std::error_code failed = PutBack(files, file.name, kept, file, undo.Destination());
            // Settle must follow each Keep that succeeded, whatever came of the move: it notes
            // what now stands there, or, if the move failed and left the place empty, links the
            // file just kept back into it.
            undo.Settle(file.name, !failed);
            if (failed)
                restored = {file.name, RestoredFile::Outcome::Failed, failed};
        }
        if (restored.outcome != RestoredFile::Outcome::PutBack)
            manifest += store::ManifestFileLine(file);
        report.files.push_back(std::move(restored));
    }
    if (undo.KeptCount() > 0)
        report.keptRun = undo.Name();
    // If 4 of 5 files went back, the run stays with one line in its manifest. A run that lists no
    // files is removed, as 0 equals 0.
    if (report.Count(RestoredFile::Outcome::PutBack) == report.files.size())
        store.folder.Remove(record.name);
    else
        store::RewriteManifest(runFolder, manifest);
    return report;
}

// Relies on the list running from oldest to newest: of batch 1, batch 2 and restore 3 it gives
// batch 2. The pointer leads into the caller's vector and lasts no longer than its elements.
const BackupRunRecord *NewestBatchRun(const std::vector<BackupRunRecord> &runs)
{
    const auto newest = std::ranges::find_if(runs.rbegin(), runs.rend(),
                                             [](const BackupRunRecord &record) { return !record.IsRestore(); });
    return newest == runs.rend() ? nullptr : &*newest;
}

std::size_t RestoreReport::Count(RestoredFile::Outcome outcome) const
{
    return static_cast<std::size_t>(std::ranges::count(files, outcome, &RestoredFile::outcome));
}

// Only looks, taking no lock, so the answer can be out of date by the time of the restore, which
// judges each file again by the same IsChanged. If the store or a folder cannot be opened the list
// is empty, and telling why is left to RestoreBackupRun.
std::vector<std::string> ChangedSinceRun(const fs::path &path, const BackupRunRecord &run)
{
    std::vector<std::string> changed;
    auto opened = store::OpenStore(path, false);
    auto *store = std::get_if<store::OpenedStore>(&opened);
    Folder place;
    Folder runFolder;
    Folder files;
    if (store == nullptr || store->missing || Folder::OpenWithoutLinks(platform::PathOf(run.folder), place) ||
        store->folder.OpenFolder(run.name, runFolder) || runFolder.OpenFolder(store::kKeptFolderName, files))
        return changed;
    // A folder standing in a file's place is listed here as changed, though the restore reports it
    // as failed even with force.
    for (const KeptFile &file : run.files)
        if (IsChanged(place.Look(file.name), files.Look(file.name), file))
            changed.push_back(file.name);
    return changed;
}

}  // namespace hoarvale::batch
