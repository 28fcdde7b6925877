#pragma once

#include <ostream>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "batch/batch_run.h"
#include "settings/backups_folder.h"
#include "settings/stored_settings.h"

namespace hoarvale::cli {

// The batch passes without a window: results go to the folder given, nothing is painted, and what the window leaves
// unsaid is named on the error stream: listed files that exist but do not open, results that cannot be written, and
// destinations refused for what stands there. The run goes on after each.
// Given an output stream for a dry run, it writes nothing and says what it would do: textures are selected and
// converted as in a real run, and each result is told on that stream instead of written, one line each, "write PATH"
// for a new file or "replace PATH" for one that is there; so is each listed name not found ("not found NAME") and
// refused ("refused NAME: why"). A destination the run would fail to write fails there as it would here.
class CommandLineBatchHost final : public batch::BatchHost {
public:
    CommandLineBatchHost(settings::StartingSettings starting, std::ostream &err, std::ostream *dryRun = nullptr)
        : starting_(std::move(starting)), err_(err), dryRun_(dryRun)
    {
    }

    std::string TextureFolder() override { return starting_.textureFolder; }
    std::string DestinationFolder() override { return starting_.destinationFolder; }
    season::SeasonNumbers Numbers() override { return starting_.numbers; }
    std::filesystem::path BackupStore() override { return settings::BackupsFolder(); }
    void Unreadable(const platform::FileError &error) override;
    void Wrote(const std::string &destination, std::error_code error) override;
    // A destination refused for what stands there; a dry run tells it as it tells the refused names.
    void Refused(const std::string &destination, std::error_code reason) override;

    bool WritesResults() const override { return dryRun_ == nullptr; }
    std::error_code WouldWrite(const batch::TextureSelection &selection, season::Season season,
                               const std::string &destination) override;
    void NotFound(const std::string &name) override;
    void Refused(const std::string &name, batch::Refusal why) override;

    int FailedWrites() const { return failedWrites_; }
    // The results a dry run says would take the place of a file there; a destination written again counts once.
    int Replaced() const { return replaced_; }

private:
    settings::StartingSettings starting_;
    std::ostream &err_;
    std::ostream *dryRun_;
    int failedWrites_ = 0;
    std::set<std::string, batch::DestinationOrder> told_;
    int replaced_ = 0;
};

}  // namespace hoarvale::cli
