#pragma once

#include <string>
#include <vector>

#include "batch/backup_store.h"
#include "season/season.h"

// What the window's status line says after a batch, a save and an undo, and what it asks before an undo replaces
// files that changed since their batch. No Qt: the texts are the window's, the counts come from the batch and the
// backup store.
namespace hoarvale::app {

// What a batch came to: the results written into which folder, the replaced files it kept and the results it did
// not write, each said only when there are any but the first.
struct BatchCounts {
    season::Season season = season::Season::Winter;
    std::string folder;
    int written = 0;
    int kept = 0;
    int unwritten = 0;
};
std::string BatchStatus(const BatchCounts &counts);

std::string SavedStatus(const std::string &file);

// What an undo put back, and what it left and why.
std::string UndoStatus(const batch::RestoreReport &report);

// The Yes/No question before an undo: Yes replaces the changed files too, No puts back only the others.
std::string ChangedFilesQuestion(const std::string &folder, const std::vector<std::string> &changed);

}  // namespace hoarvale::app
