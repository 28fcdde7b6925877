/*
 * Compares the result size and time recorded for each of a run's files with what ResultOf gives
 * for its destination now, and collects the names that differ.
 */
#include "batch/restore_preview.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/base/native_path.h"

namespace hoarvale::batch {

std::vector<std::string> ChangedSinceRun(const BackupRunRecord &run)
{
    std::vector<std::string> changed;
    for (const KeptFile &file : run.files) {
        const std::filesystem::path destination = platform::PathOf(run.folder) / platform::PathOf(file.name);
        // A link is examined itself, not followed, so one whose target is gone still counts as
        // something standing there.
        std::error_code error;
        // Nothing standing there is no change: the kept file simply goes back.
        if (!std::filesystem::exists(std::filesystem::symlink_status(destination, error)))
            continue;
        const std::optional<KeptFile> now = ResultOf(destination);
        // Either difference is enough: an equal size with another time is listed, as is a
        // destination ResultOf gives nothing for.
        if (!now || now->resultSize != file.resultSize || now->resultTime != file.resultTime)
            changed.push_back(file.name);
    }
    return changed;
}

}  // namespace hoarvale::batch
