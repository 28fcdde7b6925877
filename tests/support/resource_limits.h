#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/processes.h"

namespace hoarvale::testing {

// Runs the body in a child process whose files may grow to at most maxBytes; going beyond makes the write fail
// (the signal that would end the process is ignored), as on a full disk. Returns the body's result, or 128 plus the
// signal that ended the child; none where the system has no such limit (Windows).
std::optional<int> RunWithFileSizeLimit(std::uint64_t maxBytes, const std::function<int()> &body);

// Runs the body in a child process that may take at most extraBytes more address space than this process holds, so
// an allocation beyond that fails. Returns as above; none where there is no such limit (Windows, and the sanitizer
// builds, whose shadow memory it would count).
std::optional<int> RunWithMemoryLimit(std::uint64_t extraBytes, const std::function<int()> &body);

// How RunLimitedProcess holds a program back, as a user's shell or system may.
struct ProcessLimits {
    // The most bytes a file may grow to, with the signal that going beyond sends left at its default, as
    // "ulimit -f" leaves it.
    std::optional<std::uint64_t> maxFileBytes;
    // Without root's rights: when the tests run as root, the program runs as the user nobody (65534), so whatever
    // it must reach needs rights for others.
    bool unprivileged = false;
};

// RunProcess under the limits; none where the system has no such limits (Windows).
std::optional<ProcessResult> RunLimitedProcess(const std::filesystem::path &program,
                                               const std::vector<std::string> &arguments, const ProcessLimits &limits);

}  // namespace hoarvale::testing
