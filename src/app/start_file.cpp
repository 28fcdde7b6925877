/*
 * Makes the first argument an absolute, lexically normal path, and falls back to the argument as
 * given when that fails.
 */
#include "app/start_file.h"

#include <filesystem>
#include <system_error>

namespace hoarvale::app {

std::string StartFile(std::span<char *const> arguments)
{
    if (arguments.size() < 2 || arguments[1] == nullptr || *arguments[1] == '\0')
        return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(arguments[1], error);
    return error ? std::string(arguments[1]) : absolute.lexically_normal().string();
}

}  // namespace hoarvale::app
