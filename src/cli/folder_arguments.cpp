#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "cli/commands.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "platform/base/file_names.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"

namespace hoarvale::cli {

namespace {

namespace fs = std::filesystem;

std::string CannotCreate(const std::string &folder, const std::string &why)
{
    return "cannot create the folder '" + folder + "': " + why;
}

// Why a folder could not be made in `parent`, as far as the system tells without making one: the right to write
// and search it, as the effective user has it, and a file system that is not read-only.
std::error_code MakingRefused(const std::string &parent)
{
#ifdef _WIN32
    // A folder's read-only attribute keeps nothing from being made in it, and what its rights allow is known only
    // by trying.
    static_cast<void>(parent);
    return {};
#else
    if (faccessat(AT_FDCWD, parent.empty() ? "." : parent.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return {};
    return {errno, std::generic_category()};
#endif
}

}  // namespace

std::optional<std::string> FolderArgumentProblem(std::string_view folder, bool mustBeThere)
{
    const std::string named(folder);
    if (platform::EndsInDroppedCharacters(folder))
        return "'" + named + "' ends in a dot or a space, which Windows drops from a folder's name; name the folder " +
               "without it";
    std::error_code error;
    if (mustBeThere && !fs::is_directory(platform::PathOf(named), error))
        return "'" + named + "' is not a folder";
    return std::nullopt;
}

std::optional<std::string> PrepareDestinationFolder(const std::string &folder, MissingFolder missing)
{
    // The folders on the way, from the first below the root down to DIR itself, each as the user typed it: the last
    // one there is where the first missing one would be made.
    std::string made = folder.substr(0, platform::RootLength(folder));
    for (std::size_t at = folder.find_first_not_of(platform::kPathDelimiters, made.size()); at != std::string::npos;
         at = folder.find_first_not_of(platform::kPathDelimiters, at)) {
        at = std::min(folder.find_first_of(platform::kPathDelimiters, at), folder.size());
        const std::string step = folder.substr(0, at);
        const bool last = folder.find_first_not_of(platform::kPathDelimiters, at) == std::string::npos;
        std::error_code error;
        const fs::file_status named = fs::symlink_status(platform::PathOf(step), error);
        if (!fs::exists(named)) {
            if (error && error != std::errc::no_such_file_or_directory)
                return CannotCreate(folder, error.message());
            switch (missing) {
            case MissingFolder::Make:
                fs::create_directories(platform::PathOf(folder), error);
                break;
            case MissingFolder::OnlyLook:
                error = MakingRefused(made);
                break;
            }
            if (error)
                return CannotCreate(folder, error.message());
            return std::nullopt;
        }
        const fs::file_status reached = fs::status(platform::PathOf(step), error);
        // The system would only say that the name is taken.
        if (fs::is_symlink(named) && !fs::exists(reached))
            return CannotCreate(folder, "'" + step + "' is a link that leads nowhere");
        if (error)
            return CannotCreate(folder, error.message());
        if (!fs::is_directory(reached))
            return last ? "'" + folder + "' is not a folder"
                        : CannotCreate(folder, std::make_error_code(std::errc::not_a_directory).message());
        made = step;
    }
    return std::nullopt;
}

}  // namespace hoarvale::cli
