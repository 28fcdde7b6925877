#pragma once

#include <span>
#include <string>
#include <vector>

namespace hoarvale::app {

// What the window is started with, as a file manager's "Open With" runs it ("kestrune FILE"), Qt's own options
// already taken out.
struct StartArguments {
    // The first argument that is not an option, made absolute against the working directory at start, since the
    // window moves that directory to the texture folder; empty without one. After "--" every argument is a name.
    std::string file;
    // The arguments the window does not use (options it does not know, and names after the first), each with why.
    std::vector<std::string> ignored;
};

StartArguments ReadStartArguments(std::span<char *const> arguments);

}  // namespace hoarvale::app
