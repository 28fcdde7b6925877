#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hoarvale::testing {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with the given arguments (no shell) and collects what it printed and its exit code. With
// standardOutput, what it prints goes to that file instead (/dev/full, say). On Windows the CR LF line ends of its
// text streams come back as plain line ends.
ProcessResult RunProcess(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                         const std::filesystem::path &standardOutput = {});

}  // namespace hoarvale::testing
