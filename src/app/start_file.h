#pragma once

#include <span>
#include <string>

namespace hoarvale::app {

// The file the window is started with, as a file manager's "Open With" runs it ("kestrune FILE"): the first
// argument after the program's name, made absolute against the working directory at start, since the window moves
// that directory to the texture folder. Empty without one. Qt's own options are already taken out.
std::string StartFile(std::span<char *const> arguments);

}  // namespace hoarvale::app
