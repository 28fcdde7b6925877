#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "command_line.h"

namespace hoarvale::cli {

int RunConvert(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunBatch(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunList(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
int RunSettings(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);

// A season's whole number as typed: decimal, with '-' or '+' before it (users write "+5" as readily as "5"), within
// 32 bits; nothing for anything else.
std::optional<std::int32_t> ParseSeasonInteger(std::string_view text);

}  // namespace hoarvale::cli
