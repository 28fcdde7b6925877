#pragma once

#include <string>

namespace hoarvale::testing {

// Sets or removes an environment variable of this process.
void SetVariable(const char *name, const std::string &value);
void RemoveVariable(const char *name);

}  // namespace hoarvale::testing
