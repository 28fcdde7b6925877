#include "platform/base/beep.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace hoarvale::platform {

namespace {

void DefaultBeep()
{
#ifdef _WIN32
    ::MessageBeep(MB_OK);
#else
    // A bell written into a file or a pipe would only corrupt what a script collects.
    if (isatty(STDERR_FILENO) == 1)
        (void)!write(STDERR_FILENO, "\a", 1);
#endif
}

BeepHandler &InstalledHandler()
{
    static BeepHandler handler = DefaultBeep;
    return handler;
}

}  // namespace

void MessageBeep()
{
    InstalledHandler()();
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    if (!handler)
        handler = DefaultBeep;
    return std::exchange(InstalledHandler(), std::move(handler));
}

}  // namespace hoarvale::platform
