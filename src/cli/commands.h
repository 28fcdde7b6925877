#pragma once

#include "command_line.h"

namespace hoarvale::cli {

int RunConvert(Arguments arguments, std::ostream &out, std::ostream &err, SnowGenerator &snow);
int RunSettings(Arguments arguments, std::ostream &out, std::ostream &err, SnowGenerator &snow);

}  // namespace hoarvale::cli
