/*
 * Shows the runs whose replaced files are kept and puts the files of one run back. Both functions
 * take the store from settings::BackupsFolder() and leave the work on the files to the batch
 * functions, turning what these return into text and an exit status. Troubles go to err, the
 * listing or the closing summary to out.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "batch/backup_store.h"
#include "cli/commands.h"
#include "platform/base/file_fault.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "settings/backups_folder.h"

namespace hoarvale::cli {

int RunBackupsCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &)
{
    if (!words.operands.empty())
        return ReportUsageError(err, "backups takes no arguments", words.command);
    const std::filesystem::path store = settings::BackupsFolder();
    // Checked before the listing, so that a store with a problem ends as a failure and is not told
    // as one that keeps no backups.
    if (const auto problem = batch::BackupStoreProblem(store))
        return ReportFailure(err, *problem);
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store);
    if (runs.empty()) {
        out << "no backups are kept in " << Printable(platform::TextOf(store)) << "\n";
        return kExitDone;
    }
    for (const batch::BackupRunRecord &run : runs)
        out << Printable(run.name) << "  " << Printable(run.time) << "  " << run.files.size()
            << (run.files.size() == 1 ? " file" : " files") << ", "
            << platform::ByteSizeText(run.bytes, platform::SizeRounding::OneDecimal) << "  " << Printable(run.folder)
            << "\n";
    return kExitDone;
}

int RunRestoreCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &)
{
    if (words.operands.size() > 1)
        return ReportUsageError(err, "restore takes at most one run", words.command);
    const bool force = words.Has("--force");
    // Empty when no run is named, which leaves the choice of the run to RestoreBackupRun.
    const std::optional<std::string_view> run =
        words.operands.empty() ? std::nullopt : std::optional(words.operands.front());
    auto restored = batch::RestoreBackupRun(settings::BackupsFolder(), run, force);
    // A message here means there is no report at all; troubles with single files come inside the
    // report instead.
    if (const auto *message = std::get_if<std::string>(&restored))
        return ReportFailure(err, *message);
    const batch::RestoreReport &report = std::get<batch::RestoreReport>(restored);
    using Outcome = batch::RestoredFile::Outcome;
    // One file's trouble does not end the loop. Files put back print nothing here and only count
    // in the summary.
    for (const batch::RestoredFile &file : report.files) {
        const std::string path = platform::JoinPath(report.folder, file.name);
        if (file.outcome == Outcome::Changed)
            ReportFailure(err, "'" + path + "' changed since the run; left as it is (--force puts the kept file back)");
        else if (file.outcome == Outcome::Failed)
            ReportFailure(err, "cannot put back '" + path + "': " + file.reason.message());
    }
    const std::size_t putBack = report.Count(Outcome::PutBack);
    const std::size_t changed = report.Count(Outcome::Changed);
    const std::size_t failed = report.Count(Outcome::Failed);
    out << putBack << (putBack == 1 ? " file" : " files") << " of " << Printable(report.run) << " put back in "
        << Printable(report.folder);
    if (changed > 0)
        out << "; " << changed << " changed since the run, left as they are";
    if (failed > 0)
        out << "; " << failed << " not put back";
    if (!report.keptRun.empty())
        out << "; what stood in their places is kept in " << Printable(report.keptRun) << " ('hoarvale restore "
            << Printable(report.keptRun) << "' undoes this)";
    out << "\n";
    // One file left or failed is enough for a failure: with 3 put back and 1 changed, the summary
    // tells both numbers and the status is still kExitFailed.
    return changed > 0 || failed > 0 ? kExitFailed : kExitDone;
}

}  // namespace hoarvale::cli
