#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "season/season.h"
#include "season/snow.h"

namespace hoarvale::cli {

enum ExitCode : int { kExitDone = 0, kExitFailed = 1, kExitUsage = 2 };

using Arguments = std::span<const std::string_view>;

// An option of a command: a flag, or one that takes a value (given as "--name VALUE" or "--name=VALUE"), which the
// synopsis calls by its value's word.
struct Option {
    std::string_view name;
    std::string_view value = {};

    bool TakesValue() const { return !value.empty(); }
};

struct Command;

// A command's words as its options read them: the operands in order, and the options given with their values (a
// flag's is empty), later ones after earlier.
struct Words {
    const Command *command = nullptr;
    std::vector<std::string_view> operands;
    std::vector<std::pair<std::string_view, std::string_view>> options;

    // The value last given to the option; a flag given has an empty one.
    std::optional<std::string_view> Value(std::string_view option) const;
    bool Has(std::string_view option) const { return Value(option).has_value(); }
};

// One subcommand: its name, its options, the operands its synopsis shows, what it does, and how it runs.
struct Command {
    std::string_view name;
    std::span<const Option> options;
    std::string_view operands;
    std::string_view summary;
    int (*run)(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);
};

// Every subcommand, in the order the help lists them.
std::span<const Command> Commands();

// Runs the words after the program's name and returns the exit code; output that cannot be written fails. Winter
// conversions draw from the given generator, which the program owns: one for the whole process.
int RunCommandLine(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);

// Runs the body and returns its exit code; an exception that escapes it becomes "hoarvale: message" on err and
// kExitFailed, so no error ends the program without its documented exit code.
int RunWithLastResort(const std::function<int()> &body, std::ostream &err);

// "hoarvale: message" on a line of its own, the message made printable; returns kExitFailed.
int ReportFailure(std::ostream &err, std::string_view message);

// "hoarvale: warning: message" on a line of its own, the message made printable.
void ReportWarning(std::ostream &err, std::string_view message);

// The message, then where to read how to call the command (or the program); returns kExitUsage.
int ReportUsageError(std::ostream &err, std::string_view message, const Command *command = nullptr);

// The season a word names, or the usage message that says which words do.
std::variant<season::Season, std::string> ParseSeason(std::string_view word);

// A season's whole number as typed: decimal, with '-' or '+' before it (users write "+5" as readily as "5"), within
// 32 bits; otherwise the usage message, which names what was typed as `what` and, for a number beyond 32 bits, the
// range.
std::variant<std::int32_t, std::string> ParseSeasonInteger(std::string_view what, std::string_view text);

}  // namespace hoarvale::cli
