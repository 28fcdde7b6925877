#include "cli/batch_host.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "cli/command_line.h"

namespace hoarvale::cli {

CommandLineBatchHost::CommandLineBatchHost(std::string textureFolder, std::string destinationFolder,
                                           season::SeasonNumbers numbers, std::ostream &err)
    : textureFolder_(std::move(textureFolder)),
      destinationFolder_(std::move(destinationFolder)),
      numbers_(numbers),
      err_(err)
{
}

void CommandLineBatchHost::Unreadable(const platform::FileError &error)
{
    ReportFailure(err_, "cannot read '" + error.path + "': " + error.reason.message());
}

void CommandLineBatchHost::Wrote(const std::string &destination, std::error_code error)
{
    if (!error) {
        written_.insert(destination);
        return;
    }
    ReportFailure(err_, "cannot write '" + destination + "': " + error.message());
    ++failedWrites_;
}

bool CommandLineBatchHost::FileOrder::operator()(const std::string &a, const std::string &b) const
{
#ifdef _WIN32
    return std::ranges::lexicographical_compare(
        a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
#else
    return a < b;
#endif
}

}  // namespace hoarvale::cli
