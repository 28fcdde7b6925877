#include "cli/batch_host.h"

#include <utility>

#include "cli/command_line.h"
#include "settings/backups_folder.h"

namespace hoarvale::cli {

CommandLineBatchHost::CommandLineBatchHost(std::string textureFolder, std::string destinationFolder,
                                           season::SeasonNumbers numbers, std::ostream &err)
    : textureFolder_(std::move(textureFolder)),
      destinationFolder_(std::move(destinationFolder)),
      numbers_(numbers),
      err_(err)
{
}

std::filesystem::path CommandLineBatchHost::BackupStore()
{
    return settings::BackupsFolder();
}

void CommandLineBatchHost::Refused(const std::string &destination, std::error_code reason)
{
    ReportWarning(err_, "'" + destination + "' is not replaced: " + reason.message());
}

void CommandLineBatchHost::Unreadable(const platform::FileError &error)
{
    ReportFailure(err_, "cannot read '" + error.path + "': " + error.reason.message());
}

void CommandLineBatchHost::Wrote(const std::string &destination, std::error_code error)
{
    if (!error)
        return;
    ReportFailure(err_, "cannot write '" + destination + "': " + error.message());
    ++failedWrites_;
}

}  // namespace hoarvale::cli
