#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/command_line.h"

namespace hoarvale::cli {

// The subcommands, each given the words after its name. Named Run...Command so they never read as the libraries'
// own runs they call (batch::RunBatch).
int RunConvertCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunBatchCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunListCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunSettingsCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunBackupsCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunRestoreCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);

// A season's whole number as typed: decimal, with '-' or '+' before it (users write "+5" as readily as "5"), within
// 32 bits; nothing for anything else.
std::optional<std::int32_t> ParseSeasonInteger(std::string_view text);

}  // namespace hoarvale::cli
