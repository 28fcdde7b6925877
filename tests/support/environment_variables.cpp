/*
 * Changes this process's environment through the C library, whose calls differ between Windows and
 * POSIX.
 */
#include "support/environment_variables.h"

#include <cstdlib>

namespace hoarvale::testing {

#ifdef _WIN32

void SetVariable(const char *name, const std::string &value)
{
    _putenv_s(name, value.c_str());
}

void RemoveVariable(const char *name)
{
    // An empty value is how _putenv_s removes a variable.
    _putenv_s(name, "");
}

#else

void SetVariable(const char *name, const std::string &value)
{
    // The 1 makes setenv replace an existing value.
    setenv(name, value.c_str(), 1);
}

void RemoveVariable(const char *name)
{
    unsetenv(name);
}

#endif

}  // namespace hoarvale::testing
