#pragma once

#include <optional>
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

// What the program prints on standard output instead of opening the window: the help or the version, for the first
// "--help" or "--version" before any "--", as GNU programs answer them; none when the window opens. Read before Qt
// starts, so that no display is needed to ask.
std::optional<std::string> AnswerWithoutWindow(std::span<char *const> arguments);

}  // namespace hoarvale::app
