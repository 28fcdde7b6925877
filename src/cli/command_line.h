#pragma once

#include <functional>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "season/season.h"
#include "season/snow.h"

namespace hoarvale::cli {

enum ExitCode : int { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

using Arguments = std::span<const std::string_view>;

// One subcommand: its name, the line that shows how to call it, what it does, and how it runs.
struct Command {
    std::string_view name;
    std::string_view synopsis;
    std::string_view summary;
    int (*run)(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
};

// Runs the words after the program's name and returns the exit code; output that cannot be written fails. Winter
// conversions draw from the given generator, which the program owns: one for the whole process.
int RunCommandLine(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);

// Runs the body and returns its exit code; an exception that escapes it becomes "hoarvale: message" on err and
// kExitFailed, so no error ends the program without its documented exit code.
int RunWithLastResort(const std::function<int()> &body, std::ostream &err);

// The subcommand of that name, or none.
const Command *FindCommand(std::string_view name);

// "hoarvale: message" on a line of its own, the message made printable; returns kExitFailed.
int ReportFailure(std::ostream &err, std::string_view message);

// "hoarvale: warning: message" on a line of its own, the message made printable.
void ReportWarning(std::ostream &err, std::string_view message);

// The message, then how to call the command (or the program); returns kExitUsage.
int ReportUsageError(std::ostream &err, std::string_view message, const Command *command = nullptr);

// The season a word names, or the usage message that says which words do.
std::variant<season::Season, std::string> ParseSeason(std::string_view word);

// "--name" is an option; "-5" and a lone "-" are values.
bool IsOption(std::string_view word);

// The words of a command whose only options are flags (such as "--force"): its operands in order, and the flags it
// takes that were given.
struct CommandWords {
    std::vector<std::string_view> operands;
    std::vector<std::string_view> flags;

    bool Has(std::string_view flag) const;
};

// Splits the words of a command that takes these flags, with a "--" among them ending the options so that names
// starting with dashes can still be given; the first other option-like word before it is an error, returned as its
// usage message.
std::variant<CommandWords, std::string> SplitCommandWords(Arguments arguments,
                                                          std::initializer_list<std::string_view> flags);

// The same for a command that takes no options at all: its operands.
std::variant<std::vector<std::string_view>, std::string> OperandsWithoutOptions(Arguments arguments);

}  // namespace hoarvale::cli
