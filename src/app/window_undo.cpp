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
#include "batch/restore_preview.h"
#include "settings/backups_folder.h"

namespace hoarvale::app {

void TForm1::ShowBatchMenu(const QPoint &where)
{
    UndoLastBatchItem->setEnabled(!batch::ListBackupRuns(settings::BackupsFolder()).empty());
    // Not exec: the event loop goes on, and the item's handler runs as any other event's.
    BatchMenu->popup(where);
}

void TForm1::UndoLastBatch()
{
    const std::filesystem::path store = settings::BackupsFolder();
    const std::vector<batch::BackupRunRecord> runs = batch::ListBackupRuns(store);
    if (runs.empty())
        return;
    const batch::BackupRunRecord &newest = runs.back();
    const std::vector<std::string> changed = batch::ChangedSinceRun(newest);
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
