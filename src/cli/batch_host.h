#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "batch/batch_run.h"
#include "season/season_number.h"

namespace hoarvale::cli {

// The batch passes without a window: results go to the folder given, nothing is painted, and what the window leaves
// unsaid is named on the error stream: listed files that exist but do not open, results that cannot be written, and
// destinations refused for what stands there. The run goes on after each.
class CommandLineBatchHost : public batch::BatchHost {
public:
    CommandLineBatchHost(std::string textureFolder, std::string destinationFolder, season::SeasonNumbers numbers,
                         std::ostream &err);

    std::string TextureFolder() override { return textureFolder_; }
    std::string DestinationFolder() override { return destinationFolder_; }
    season::SeasonNumbers Numbers() override { return numbers_; }
    std::filesystem::path BackupStore() override;
    void Unreadable(const platform::FileError &error) override;
    void Wrote(const std::string &destination, std::error_code error) override;
    void Refused(const std::string &destination, std::error_code reason) override;

    int FailedWrites() const { return failedWrites_; }

private:
    std::string textureFolder_;
    std::string destinationFolder_;
    season::SeasonNumbers numbers_;
    std::ostream &err_;
    int failedWrites_ = 0;
};

}  // namespace hoarvale::cli
