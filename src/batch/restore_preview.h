#pragma once

#include <string>
#include <vector>

#include "batch/backup_store.h"

namespace hoarvale::batch {

// What a restore of the run without `force` would leave as it is (RestoredFile::Outcome::Changed): the names of its
// files whose destination holds anything but what the run wrote there, in the run's order. Asked before a restore, so
// that the user can be told of them before anything is replaced; it changes nothing.
std::vector<std::string> ChangedSinceRun(const BackupRunRecord &run);

}  // namespace hoarvale::batch
