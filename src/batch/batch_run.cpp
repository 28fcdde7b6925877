#include "batch/batch_run.h"

#include <optional>
#include <set>
#include <system_error>

#include "batch/backup_run.h"
#include "batch/backup_store.h"
#include "batch/texture_list.h"
#include "platform/base/file_names.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/base/sysutils.h"
#include "platform/files/folders.h"
#include "platform/files/replacement_file.h"

namespace hoarvale::batch {

namespace {

// The run's listing of the texture folder is lent to the selection for one pass, and taken back however it ends.
struct ListingLent {
    TextureSelection &selection;
    ~ListingLent() { selection.LookUpNamesIn(nullptr); }
};

}  // namespace

bool DestinationOrder::operator()(const std::string &a, const std::string &b) const
{
#ifdef _WIN32
    return platform::LessText(a, b);
#else
    return a < b;
#endif
}

BatchReport RunBatch(const std::filesystem::path &listFile, season::Season season, TextureSelection &selection,
                     BatchHost &host)
{
    TextureList list(listFile);
    return RunBatch(list, season, selection, host);
}

BatchReport RunBatch(TextureList &list, season::Season season, TextureSelection &selection, BatchHost &host)
{
    BatchReport report;
    if (auto problem = BackupStoreProblem(host.BackupStore(), false)) {
        report.stopped = std::move(problem);
        return report;
    }
    // A host that only tells what a run would do keeps nothing, prunes nothing and removes no leftovers.
    std::optional<BackupRun> backups;
    if (host.WritesResults())
        backups.emplace(host.BackupStore(), std::string(season::SeasonName(season)));
    texture_file::ResultPlacement placement{true,
                                            [&](const std::filesystem::path &destination) {
                                                return backups->Keep(platform::TextOf(destination.filename()));
                                            },
                                            [&](const std::filesystem::path &destination, bool placed) {
                                                backups->Settle(platform::TextOf(destination.filename()), placed);
                                            }};
    std::optional<platform::FolderFiles> textureFiles;
    std::set<std::string, DestinationOrder> writtenTo;
    // The leftover temporary files of the destination folder, looked for once while it stays the same.
    std::optional<platform::LeftoverReplacements> leftovers;
    if (!list.IsOpen())
        report.listProblem = list.Problem();
    for (int pass = 0; pass < kListPasses; ++pass) {
        // Past the end of the list there is nothing more to do: repeating the last name could convert an output
        // of this very run.
        const std::optional<std::string> name = list.NextName();
        if (!name)
            break;
        // A line of nothing but its line end names nothing.
        if (!name->empty() && name->find_first_not_of("\r\n") == std::string::npos)
            continue;
        // What the line names before its line end, which a short line keeps in the name.
        const std::string named = name->substr(0, name->find_first_of("\r\n"));
        // A list line names a file of its own in the texture folder and the destination folder, or it is refused:
        // never another folder's file, a device, a stream, a pattern, or a file this system opens under another name.
        if (!named.empty() && platform::FileNameProblem(named) != platform::NameProblem::None) {
            ++report.refused;
            host.Refused(*name, Refusal::LeavesItsFolder);
            continue;
        }
        // A short line names no texture: not even a file named with the line end is selected.
        if (name->empty() || named.size() != name->size()) {
            ++report.missing;
            host.NotFound(*name);
            continue;
        }
        const std::string texture = platform::JoinPathAlwaysDelimited(host.TextureFolder(), *name);
        // A name in another letter case, or missing, is looked up in one listing of the folder for the run.
        if (!textureFiles || textureFiles->Folder() != platform::ExtractFileDir(texture))
            textureFiles.emplace(platform::ExtractFileDir(texture));
        selection.LookUpNamesIn(&*textureFiles);
        const ListingLent lent{selection};
        const SelectOutcome selected = selection.Select(texture, host.Numbers());
        if (selected.error) {
            if (selected.error->fault == platform::FileFault::Missing ||
                selected.error->fault == platform::FileFault::OnlyAFolder) {
                ++report.missing;
                host.NotFound(*name);
                continue;
            }
            if (selected.error->fault == platform::FileFault::Unreadable) {
                ++report.unreadable;
                host.Unreadable(*selected.error);
                continue;
            }
            report.failure = selected.error;
            report.failedResult = selected.failedResult;
            break;
        }
        host.Selected(selection, season, selected.converted);

        // A name too short to carry the season letter has no season name to be written under.
        const std::optional<std::string> seasonName = season::SeasonTextureName(*name, season);
        if (!seasonName) {
            ++report.refused;
            host.Refused(*name, Refusal::NoSeasonLetter);
            continue;
        }
        const std::string destination = platform::JoinPathAlwaysDelimited(host.DestinationFolder(), *seasonName);
        std::error_code written;
        if (backups) {
            const std::filesystem::path folder = platform::PathOf(destination).parent_path();
            if (!backups->IsIn(folder)) {
                if (auto stopped = backups->Enter(folder)) {
                    report.stopped = std::move(stopped);
                    break;
                }
                // Each result is made in the folder the run holds open.
                placement.folder = backups->Destination().IsOpen() ? &backups->Destination() : nullptr;
                leftovers.emplace(folder);
            }
            leftovers->RemoveFor(platform::PathOf(destination));
            // Never write over the texture just read, whatever the list and the folders say.
            written = selection.WriteResult(season, destination, placement);
        } else {
            written = host.WouldWrite(selection, season, destination);
        }
        if (written == texture_file::TextureItselfError()) {
            ++report.refused;
            host.Refused(*name, Refusal::IsTheTexture);
            continue;
        }
        if (written == platform::NotAFileError() || written == platform::ReadOnlyError()) {
            ++report.refused;
            host.Refused(destination, written);
            continue;
        }
        if (!written)
            writtenTo.insert(destination);
        host.Wrote(destination, written);
    }
    report.written = static_cast<int>(writtenTo.size());
    if (backups)
        report.kept = backups->KeptCount();
    return report;
}

}  // namespace hoarvale::batch
