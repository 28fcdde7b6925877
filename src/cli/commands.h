#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace hoarvale::cli {

// The subcommands, each given its words as its options read them. Named Run...Command so they never read as the
// libraries' own runs they call (batch::RunBatch).
int RunConvertCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunBatchCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunListCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunSettingsCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunBackupsCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunRestoreCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);

}  // namespace hoarvale::cli
