// Undoing the last batch from the window: the batch buttons' menu, and the restore behind its one item.
#include <QAction>
#include <QMenu>
#include <QPoint>
#include <string>
#include <variant>
#include <vector>

#include "app/main_window.h"
#include "app/status_texts.h"
#include "batch/backup_store.h"
#include "settings/backups_folder.h"

namespace hoarvale::app {

void TForm1::ShowBatchMenu(const QPoint &where)
{
    UndoLastBatchItem->setEnabled(batch::NewestBatchRun(batch::ListBackupRuns(settings::BackupsFolder())) != nullptr);
    // Not exec: the event loop goes on, and the item's handler runs as any other event's.
    BatchMenu->popup(where);
}

void TForm1::UndoLastBatch()
{
    const std::filesystem::path store = settings::BackupsFolder();
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store);
    // The newest batch, as 'hoarvale restore' takes it: a restore's own run is undone only by name.
    const batch::BackupRunRecord *newestBatch = batch::NewestBatchRun(runs);
    if (newestBatch == nullptr)
        return;
    const batch::BackupRunRecord &newest = *newestBatch;
    const std::vector<std::string> changed = batch::ChangedSinceRun(store, newest);
    const bool force = !changed.empty() && AskYesNo(ChangedFilesQuestion(newest.folder, changed));
    // The run is named, so that a batch another program ran meanwhile is not the one undone.
    const auto restored = batch::RestoreBackupRun(store, newest.name, force);
    if (const auto *problem = std::get_if<std::string>(&restored)) {
        ShowStatus(*problem);
        return;
    }
    ShowStatus(UndoStatus(std::get<batch::RestoreReport>(restored)));
}

}  // namespace hoarvale::app
