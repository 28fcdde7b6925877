/*
 * Turns the program's words into the run of one command and an exit status. RunCommandLine hands
 * them to RunWords, which answers help and version requests itself or finds the command in
 * kCommands, sorts the remaining words into options and operands with ReadWords and calls the
 * command's function. The same table serves the lookup, the option check and the help text. The
 * output is flushed last, since a failed write there overrides the command's own status.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "cli/commands.h"

namespace hoarvale::cli {

namespace {

// Declared ahead because kCommands names it, while its body reads kCommands through FindCommand
// and PrintUsage.
int RunHelpCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &snow);

// The widest line of the help, as terminals are.
constexpr std::size_t kHelpWidth = 80;
constexpr std::string_view kSummaryIndent = "      ";

constexpr std::array kForceOptions{Option{"--force"}};
// The names of the two number options must match "--" plus season::SeasonName, which is how
// ParseBatchOptions looks them up; under another name a number given would be accepted here and
// then never read.
constexpr std::array kBatchOptions{Option{"--out", "DIR"},  Option{"--textures", "DIR"}, Option{"--list", "FILE|-"},
                                   Option{"--winter", "N"}, Option{"--fall", "N"},       Option{"--dry-run"}};

// The help lists the commands in this order. A summary is split at its spaces and wrapped again
// when printed, so where its literals break has no effect, but each piece needs its own space
// before the next.
constexpr std::array kCommands{
    Command{"convert", kForceOptions, "winter|fall N SOURCE... [TARGET|DIR]",
            "Writes each SOURCE with its palette turned to the season. N is the winter threshold (how light a colour "
            "must be to become snow) or the fall adjustment (how strongly colours are warmed); it may be negative. "
            "Without TARGET the result goes beside SOURCE under its season name (its seventh character, 's', 'w' or "
            "'f', made 'w' or 'f'), where a file already there is left as it is unless --force; a TARGET that is a "
            "folder, which several SOURCEs need, gets that name inside it; '-' as TARGET is standard output, and as "
            "SOURCE standard input. A file written over is replaced and not kept (unlike batch, convert keeps no "
            "backups); a read-only file is never replaced.",
            RunConvertCommand},
    Command{"batch", kBatchOptions, "winter|fall",
            "Converts every texture the list names to the season into DIR, which is made when missing, as the "
            "window's batch button does right after start-up. Left out, DIR, the texture folder and the numbers are "
            "the ones the window starts with and the list is the one beside the program. The "
            "list may be a pipe; '--list -' reads it from standard input. Every file a result replaces is kept "
            "first ('hoarvale restore' puts it back). --dry-run prints what would be written, replaced, not found "
            "and refused, and writes nothing.",
            RunBatchCommand},
    Command{"list",
            {},
            "DIR",
            "Prints the summer texture names in DIR, one a line, sorted: a texture list.",
            RunListCommand},
    Command{"backups",
            {},
            "",
            "Lists the runs whose replaced files are kept, oldest first: the run, when it began, how many files it "
            "keeps and their size, and the folder it wrote to.",
            RunBackupsCommand},
    Command{"restore", kForceOptions, "[RUN]",
            "Puts the files a batch run replaced back where they were (the newest batch run when RUN is left out, so "
            "that restores step back through the batches), keeping what stood there in a run of its own, which "
            "undoes the restore when named. A file changed since the run is left as it is unless --force.",
            RunRestoreCommand},
    Command{"settings",
            {},
            "",
            "Prints where the tool looks and what it would start with, one name=value a line: program, list, host, "
            "texture, destination, winter, fall, work-winter, work-fall. Only reads.",
            RunSettingsCommand},
    Command{"help",
            {},
            "[COMMAND]",
            "Prints how to call COMMAND, as 'hoarvale COMMAND --help' does; without a COMMAND, this text.",
            RunHelpCommand},
};

bool IsHelp(std::string_view word)
{
#ifdef _WIN32
    // The way Windows programs are asked.
    if (word == "/?")
        return true;
#endif
    // "-h" has to be caught here: ReadWords takes only words with two leading dashes for options
    // and would make it an operand.
    return word == "--help" || word == "-h";
}

// The units (words, or options with their values), broken into lines of at most kHelpWidth: the first line starts
// with `first`, the others with `indent`.
std::string Wrapped(std::string_view first, std::string_view indent, const std::vector<std::string> &units)
{
    std::string wrapped;
    std::string line(first);
    // True while the line holds only its prefix. It keeps a unit wider than the whole line from
    // leaving a blank line before it, and the prefix from getting an extra space.
    bool empty = true;
    for (const std::string &unit : units) {
        // The 1 is the space before the unit: after 70 characters a unit of 9 still fits, making
        // 80, and one of 10 starts the next line.
        if (!empty && line.size() + 1 + unit.size() > kHelpWidth) {
            wrapped += line + "\n";
            line = indent;
            empty = true;
        }
        line += (empty ? "" : " ") + unit;
        empty = false;
    }
    return wrapped + line + "\n";
}

std::vector<std::string> WordsOf(std::string_view text)
{
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        // With no further space find gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        // Two spaces in a row give an empty stretch, which is skipped: "a  b" yields just "a" and
        // "b".
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Prints the synopsis and, below it, the summary. The 10 in the indent is "hoarvale" and the
// spaces on either side of the command's name, so "batch" after a lead of two spaces continues at
// 17 spaces.
void PrintCommand(std::ostream &out, const Command &command, std::string_view lead)
{
    std::vector<std::string> synopsis{"hoarvale", std::string(command.name)};
    // An option and its value form one unit, such as "[--out DIR]", so a line never breaks between
    // them. The operands are split into single words instead.
    for (const Option &option : command.options)
        synopsis.push_back("[" + std::string(option.name) +
                           (option.TakesValue() ? " " + std::string(option.value) : "") + "]");
    for (std::string &operand : WordsOf(command.operands))
        synopsis.push_back(std::move(operand));
    // Continued lines start below the first option.
    const std::string indent(lead.size() + 10 + command.name.size(), ' ');
    out << Wrapped(lead, indent, synopsis) << Wrapped(kSummaryIndent, kSummaryIndent, WordsOf(command.summary));
}

void PrintUsage(std::ostream &out)
{
    out << "Usage: hoarvale COMMAND [ARGUMENTS]\n"
           "       hoarvale --help | --version\n\n"
           "Makes winter and fall variants of 8-bit palette ground textures by rewriting\n"
           "only their colour tables.\n\nCommands:\n";
    for (const Command &command : kCommands)
        PrintCommand(out, command, "  ");
    out << "\nEach option that takes a value may be given as --option VALUE or --option=VALUE;\n"
           "'--' ends the options.\n\nExit status: 0 done, 1 failed, 2 wrong usage.\n";
}

// The name must match exactly. The pointer leads into the constant table, so it stays valid for
// the whole run; null means there is no such command.
const Command *FindCommand(std::string_view name)
{
    const auto found = std::ranges::find(kCommands, name, &Command::name);
    return found == kCommands.end() ? nullptr : &*found;
}

// Reads a command's words by its options, as getopt_long does: "--" ends the options, so names starting with dashes
// can still be given, and "-" is an operand. A message for an unknown option, a flag given a value, or an option
// without one.
std::variant<Words, std::string> ReadWords(Arguments arguments, const Command &command)
{
    Words words;
    words.command = &command;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        // "-5" and a lone "-" are values, not options.
        if (optionsEnded || word.size() <= 2 || !word.starts_with("--")) {
            // Operands may stand before, between or after the options, and keep their order.
            words.operands.push_back(word);
            continue;
        }
        // Only the first '=' divides, so "--out=a=b" gives the value "a=b". Without one, npos
        // makes the whole word the name.
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const auto option = std::ranges::find(command.options, name, &Option::name);
        if (option == command.options.end())
            return "unknown option '" + std::string(name) + "'";
        // The test is for the '=' and not for a value after it, so "--force=" is refused as well.
        if (!option->TakesValue()) {
            if (equals != std::string_view::npos)
                return "option '" + std::string(name) + "' takes no value";
            words.options.emplace_back(name, std::string_view{});
            continue;
        }
        std::string_view value;
        // The next word is taken whatever it looks like, which lets "--winter -5" and "--list -"
        // work; it also means that "--out --dry-run" names a folder "--dry-run". An option that
        // stands last keeps the empty value and gets the same message as "--out=".
        if (equals != std::string_view::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        // An empty value would name the root or the working folder by accident.
        if (value.empty())
            return std::string(name) + " needs a value";
        // A repeated option is added again instead of replacing the earlier one; Words::Value
        // settles which counts.
        words.options.emplace_back(name, value);
    }
    return words;
}

int RunHelpCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &)
{
    if (words.operands.size() > 1)
        return ReportUsageError(err, "help takes at most one command", words.command);
    if (words.operands.empty()) {
        PrintUsage(out);
        return kExitDone;
    }
    // Finds "help" itself too, as it is a row of the table like the others.
    const Command *command = FindCommand(words.operands.front());
    if (command == nullptr)
        return ReportUsageError(err, "unknown command '" + std::string(words.operands.front()) + "'", words.command);
    PrintCommand(out, *command, "Usage: ");
    return kExitDone;
}

int RunWords(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow)
{
    if (arguments.empty())
        return ReportUsageError(err, "no command given");
    const std::string_view first = arguments.front();
    const bool help = IsHelp(first);
    // Help and version stand alone when they come first. The message says "--help" whichever form
    // was typed.
    if ((help || first == "--version") && arguments.size() > 1)
        return ReportUsageError(err, std::string(help ? "--help" : first) + " takes no arguments");
    if (help) {
        PrintUsage(out);
        return kExitDone;
    }
    if (first == "--version") {
        out << "hoarvale " << HOARVALE_VERSION << "\n"
            << "Copyright (C) 2027 the Hoarvale developers.\n"
               "License GPLv3+: GNU GPL version 3 or later.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n";
        return kExitDone;
    }
    const Command *command = FindCommand(first);
    if (command == nullptr)
        return ReportUsageError(err, "unknown command '" + std::string(first) + "'");
    const Arguments rest = arguments.subspan(1);
    // Asked for anywhere among the options, help is all that is done.
    const auto optionsEnd = std::ranges::find(rest, std::string_view("--"));
    // The search stops at "--", so "convert -- --help" treats "--help" as an operand. It comes
    // before ReadWords, so a wrong option beside a request for help does not hide the help.
    if (std::any_of(rest.begin(), optionsEnd, IsHelp)) {
        PrintCommand(out, *command, "Usage: ");
        return kExitDone;
    }
    auto words = ReadWords(rest, *command);
    // Passing the command makes the hint name it, as in "Try 'hoarvale batch --help'"; the errors
    // above, with no command found, point to the general help.
    if (const auto *message = std::get_if<std::string>(&words))
        return ReportUsageError(err, *message, command);
    return command->run(std::get<Words>(words), out, err, snow);
}

}  // namespace

std::span<const Command> Commands()
{
    return kCommands;
}

// The last one given wins: "--winter 5 --winter 9" gives 9. Nothing comes back for an option not
// given, while a flag that was given has an empty value.
std::optional<std::string_view> Words::Value(std::string_view option) const
{
    std::optional<std::string_view> value;
    for (const auto &[name, given] : options)
        if (name == option)
            value = given;
    return value;
}

// Reads a whole 32-bit number, with `what` naming it in the message. The entire text must be the
// number, so spaces around it or letters after it are refused.
std::variant<std::int32_t, std::string> ParseSeasonInteger(std::string_view what, std::string_view text)
{
    std::string_view digits = text;
    // from_chars takes a minus sign but no plus, so one plus is dropped here: "+5" reads as 5.
    // "+-5" keeps its plus and fails below instead of passing as -5, and a lone "+" fails too.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Called out of range only when digits fill the text to its end: "3000000000" is, but
    // "3000000000x" falls through to the message about a whole number.
    if (error == std::errc::result_out_of_range && end == digits.data() + digits.size())
        return std::string(what) + " is out of range: '" + std::string(text) + "' is not between " +
               std::to_string(std::numeric_limits<std::int32_t>::min()) + " and " +
               std::to_string(std::numeric_limits<std::int32_t>::max());
    // The second test catches "12a", where from_chars succeeds with 12 and stops at the "a". Empty
    // text fails the first.
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::string(what) + " must be a whole number, not '" + std::string(text) + "'";
    return value;
}

std::variant<season::Season, std::string> ParseSeason(std::string_view word)
{
    if (const std::optional<season::Season> season = season::SeasonFromName(word))
        return *season;
    return "the season is " + season::SeasonChoices() + ", not '" + std::string(word) + "'";
}

// Returns the failing status so that a caller can report and return in one statement; callers that
// go on with further files ignore it.
int ReportFailure(std::ostream &err, std::string_view message)
{
    err << "hoarvale: " << Printable(message) << "\n";
    return kExitFailed;
}

// Returns nothing, as a warning leaves the exit status alone.
void ReportWarning(std::ostream &err, std::string_view message)
{
    err << "hoarvale: warning: " << Printable(message) << "\n";
}

// With a null command the hint is for the program's own "--help".
int ReportUsageError(std::ostream &err, std::string_view message, const Command *command)
{
    err << "hoarvale: " << Printable(message) << "\n"
        << "Try 'hoarvale " << (command != nullptr ? std::string(command->name) + " " : "") << "--help'.\n";
    return kExitUsage;
}

int RunCommandLine(Arguments arguments, std::ostream &out, std::ostream &err, season::SnowGenerator &snow)
{
    const int code = RunWords(arguments, out, err, snow);
    // What was printed is the result: output that could not be written (a full disk, a closed pipe) is a failure,
    // as in the standard tools.
    errno = 0;
    // The stream remembers earlier failures, so this also catches a write that failed while the
    // command ran. The reason may then be unknown, errno having been cleared since, and the
    // message goes without it.
    if (!out.flush()) {
        // Kept at once, because building the message may change errno.
        const int reason = errno;
        return ReportFailure(
            err, "cannot write the output" + (reason != 0 ? ": " + std::generic_category().message(reason) : ""));
    }
    return code;
}

// Runs the body and passes its status through, turning an exception that escapes it into a message
// and the failing status. The second handler takes what does not derive from std::exception and so
// has no text to show.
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
