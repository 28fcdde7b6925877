#include "cli/command_line.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <exception>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "cli/printable.h"

namespace hoarvale::cli {

namespace {

int RunHelpCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);

constexpr std::array kCommands{
    Command{"convert", "convert winter|fall N SOURCE [TARGET]",
            "Writes SOURCE with its palette turned to the season into TARGET. N is the winter\n"
            "      threshold (how light a colour must be to become snow) or the fall adjustment\n"
            "      (how strongly colours are warmed); it may be negative. Without TARGET the\n"
            "      result goes beside SOURCE under its season name (the seventh character made\n"
            "      'w' or 'f'); a TARGET that is a folder gets that name inside it; '-' is\n"
            "      standard output.",
            RunConvertCommand},
    Command{"batch",
            "batch winter|fall [--out DIR] [--textures DIR] [--list FILE] [--winter N]\n"
            "                 [--fall N] [--dry-run]",
            "Converts every texture the list names to the season into DIR, which is made\n"
            "      when missing, as the window's batch button does right after start-up. Left\n"
            "      out, the destination, the texture folder and the numbers are the ones the\n"
            "      window starts with and the list is the one beside the program. The list may be a pipe; '--list -' "
            "reads it\n"
            "      from standard input. --dry-run prints what would be written, replaced, not\n"
            "      found and refused, and writes nothing.",
            RunBatchCommand},
    Command{"list", "list DIR", "Prints the summer texture names in DIR, one a line, sorted: a texture list.",
            RunListCommand},
    Command{"backups", "backups",
            "Lists the batch runs whose replaced files are kept, oldest first: the run, when\n"
            "      it began, how many files it keeps and their size, and the folder it wrote to.",
            RunBackupsCommand},
    Command{"restore", "restore [--force] [RUN]",
            "Puts the files a batch run replaced back where they were (the newest run when\n"
            "      RUN is left out). A file changed since the run is left as it is unless --force.",
            RunRestoreCommand},
    Command{"settings", "settings",
            "Prints where the tool looks and what it would start with, one name=value a line:\n"
            "      program, list, host, texture, winter, fall, destination, work-winter,\n"
            "      work-fall. Only reads.",
            RunSettingsCommand},
    Command{"help", "help [COMMAND]",
            "Prints how to call COMMAND, as 'hoarvale COMMAND --help' does; without a\n"
            "      COMMAND, this text.",
            RunHelpCommand},
};

void PrintUsage(std::ostream &out)
{
    out << "Usage: hoarvale COMMAND [ARGUMENTS]\n"
           "       hoarvale --help | --version\n\n"
           "Makes winter and fall variants of 8-bit palette ground textures by rewriting\n"
           "only their colour tables.\n\nCommands:\n";
    for (const Command &command : kCommands)
        out << "  hoarvale " << command.synopsis << "\n      " << command.summary << "\n";
    out << "\nExit status: 0 done, 1 failed, 2 wrong usage.\n";
}

void PrintCommandUsage(std::ostream &out, const Command &command)
{
    out << "Usage: hoarvale " << command.synopsis << "\n      " << command.summary << "\n";
}

int RunHelpCommand(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &)
{
    const Command *help = FindCommand("help");
    if (arguments.size() > 1)
        return ReportUsageError(err, "help takes at most one command", help);
    if (arguments.empty()) {
        PrintUsage(out);
        return kExitDone;
    }
    const Command *command = FindCommand(arguments.front());
    if (command == nullptr)
        return ReportUsageError(err, "unknown command '" + std::string(arguments.front()) + "'", help);
    PrintCommandUsage(out, *command);
    return kExitDone;
}

int RunWords(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow)
{
    if (arguments.empty())
        return ReportUsageError(err, "no command given");
    const std::string_view first = arguments.front();
    const bool help = first == "--help" || first == "-h";
    if ((help || first == "--version") && arguments.size() > 1)
        return ReportUsageError(err, std::string(first) + " takes no arguments");
    if (help) {
        PrintUsage(out);
        return kExitDone;
    }
    if (first == "--version") {
        out << "hoarvale " << HOARVALE_VERSION << "\n"
            << "Licence: GPL-3.0-or-later, the GNU General Public License version 3 or any later version\n";
        return kExitDone;
    }
    const Command *command = FindCommand(first);
    if (command == nullptr)
        return ReportUsageError(err, "unknown command '" + std::string(first) + "'");
    const Arguments rest = arguments.subspan(1);
    if (!rest.empty() && (rest.front() == "--help" || rest.front() == "-h")) {
        PrintCommandUsage(out, *command);
        return kExitDone;
    }
    return command->run(rest, out, err, snow);
}

}  // namespace

const Command *FindCommand(std::string_view name)
{
    for (const Command &command : kCommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

std::optional<std::int32_t> ParseSeasonInteger(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::variant<season::Season, std::string> ParseSeason(std::string_view word)
{
    if (const std::optional<season::Season> season = season::SeasonFromName(word))
        return *season;
    return "the season is " + season::SeasonChoices() + ", not '" + std::string(word) + "'";
}

bool IsOption(std::string_view word)
{
    return word.size() > 2 && word.starts_with("--");
}

std::variant<std::vector<std::string_view>, std::string> OperandsWithoutOptions(Arguments arguments)
{
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (const std::string_view word : arguments) {
        if (!optionsEnded && word == "--")
            optionsEnded = true;
        else if (!optionsEnded && IsOption(word))
            return "unknown option '" + std::string(word) + "'";
        else
            operands.push_back(word);
    }
    return operands;
}

int ReportFailure(std::ostream &err, std::string_view message)
{
    err << "hoarvale: " << Printable(message) << "\n";
    return kExitFailed;
}

void ReportWarning(std::ostream &err, std::string_view message)
{
    err << "hoarvale: warning: " << Printable(message) << "\n";
}

int ReportUsageError(std::ostream &err, std::string_view message, const Command *command)
{
    err << "hoarvale: " << Printable(message) << "\n";
    if (command != nullptr)
        PrintCommandUsage(err, *command);
    else
        err << "Try 'hoarvale --help'.\n";
    return kExitUsage;
}

int RunCommandLine(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow)
{
    const int code = RunWords(arguments, out, err, snow);
    // What was printed is the result: output that could not be written (a full disk, a closed pipe) is a failure,
    // as in the standard tools.
    errno = 0;
    if (!out.flush()) {
        const int reason = errno;
        return ReportFailure(
            err, "cannot write the output" + (reason != 0 ? ": " + std::generic_category().message(reason) : ""));
    }
    return code;
}

int RunWithLastResort(const std::function<int()> &body, std::ostream &err)
{
    try {
        return body();
    } catch (const std::exception &error) {
        return ReportFailure(err, error.what());
    } catch (...) {
        return ReportFailure(err, "unexpected error");
    }
}

}  // namespace hoarvale::cli
