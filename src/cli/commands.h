#pragma once

#include "command_line.h"

namespace hoarvale::cli {

int RunConvert(Arguments arguments, std::ostream &out, std::ostream &err);
int RunSettings(Arguments arguments, std::ostream &out, std::ostream &err);

}  // namespace hoarvale::cli
