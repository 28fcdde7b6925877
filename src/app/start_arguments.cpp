/*
 * Turns the command line into either a text to print or the texture to open at start.
 * AnswerWithoutWindow has to be asked first: ReadStartArguments knows neither --help nor --version
 * and would list both as ignored. Both skip the first entry, the program's name, and stop at a
 * null one.
 */
#include "app/start_arguments.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/base/native_path.h"

namespace hoarvale::app {

// Expects Qt's own options to be gone already: "-platform NAME" left in would be reported as
// ignored and NAME taken as the texture.
StartArguments ReadStartArguments(std::span<char *const> arguments)
{
    StartArguments start;
    bool named = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != nullptr; ++i) {
        const std::string_view argument = arguments[i];
        // Only the first "--" is a separator; a second one counts as a file name, as does a lone
        // "-".
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            start.ignored.push_back("'" + std::string(argument) + "': not an option the window knows");
        } else if (named) {
            start.ignored.push_back("'" + std::string(argument) + "': the window opens one texture");
        } else {
            // An empty argument still uses up the one name, so with "" and "a.bmp" no file is set
            // and "a.bmp" is ignored.
            named = true;
            if (argument.empty())
                continue;
            std::error_code error;
            const std::filesystem::path absolute = std::filesystem::absolute(platform::PathOf(argument), error);
            // Made absolute against the current folder, so a later change of folder cannot
            // redirect it; on an error the name stays as typed.
            start.file = error ? std::string(argument) : platform::TextOf(absolute.lexically_normal());
        }
    }
    return start;
}

// The first of the two options wins, even after a file name; no value means the window is to open.
std::optional<std::string> AnswerWithoutWindow(std::span<char *const> arguments)
{
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != nullptr; ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--")
            break;
        if (argument == "--help")
            return "Usage: kestrune [OPTION]... [FILE]\n"
                   "Opens the Hoarvale window, which makes winter and fall variants of 8-bit palette\n"
                   "ground textures by rewriting only their colour tables. With FILE, that texture\n"
                   "is selected at start, in its folder.\n"
                   "\n"
                   "      --help     display this help and exit\n"
                   "      --version  output version information and exit\n"
                   "\n"
                   "Qt's own options, such as -platform NAME, are taken as well; other options are\n"
                   "named on standard error and the window opens without them. After '--' every\n"
                   "argument is a file name.\n"
                   "\n"
                   "The same conversions for scripts: hoarvale(1). Full documentation: kestrune(1).\n";
        if (argument == "--version")
            return "kestrune (Hoarvale) " HOARVALE_VERSION "\n"
                   "Licence: GPL-3.0-or-later, the GNU General Public License version 3 or any later version\n";
    }
    return std::nullopt;
}

}  // namespace hoarvale::app
