#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

#include "support/processes.h"

// What starting a program and collecting its output share between RunProcess and RunLimitedProcess; POSIX only.
namespace hoarvale::testing {

// The program's path and its arguments, and the array of pointers to them that starting a program takes.
struct CommandWords {
    CommandWords(const std::filesystem::path &program, const std::vector<std::string> &arguments);
    CommandWords(const CommandWords &) = delete;
    CommandWords &operator=(const CommandWords &) = delete;

    std::vector<std::string> words;
    std::vector<char *> argv;
};

// Waits for the child and reads what it printed into the files; an empty outPath leaves the output unread.
ProcessResult Collect(pid_t child, const std::filesystem::path &outPath, const std::filesystem::path &errPath);

}  // namespace hoarvale::testing
