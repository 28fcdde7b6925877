#pragma once

#include <functional>

namespace hoarvale::platform {

using BeepHandler = std::function<void()>;

// Sounds the system's default beep once, through the handler installed last.
void MessageBeep();

// Installs the handler every later beep goes through and returns the one it replaces. An empty handler brings
// back the default: the system beep on Windows; elsewhere a bell on standard error when that is a terminal.
BeepHandler SetBeepHandler(BeepHandler handler);

}  // namespace hoarvale::platform
