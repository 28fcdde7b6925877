/*
 * Sorts the command line in one pass into the file to open and the arguments left unused, each
 * with its reason.
 */
#include "app/start_arguments.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/base/native_path.h"

namespace hoarvale::app {

StartArguments ReadStartArguments(std::span<char *const> arguments)
{
    StartArguments start;
    bool named = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != nullptr; ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            // A lone "-" has size 1, so it is taken as a name.
            start.ignored.push_back("'" + std::string(argument) + "': not an option the window knows");
        } else if (named) {
            start.ignored.push_back("'" + std::string(argument) + "': the window opens one texture");
        } else {
            named = true;
            // The empty argument has used up the one name, so a later name is ignored and the file
            // stays empty.
            if (argument.empty())
                continue;
            std::error_code error;
            const std::filesystem::path absolute = std::filesystem::absolute(platform::PathOf(argument), error);
            start.file = error ? std::string(argument) : platform::TextOf(absolute.lexically_normal());
        }
    }
    return start;
}

}  // namespace hoarvale::app
