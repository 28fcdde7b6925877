#include <filesystem>
#include <string>

#include "commands.h"
#include "platform/core/folders.h"

namespace hoarvale::cli {

namespace {

// The source file list's mask: the summer textures.
constexpr std::string_view kSummerMask = "0?0?0?s?.bmp";

}  // namespace

int RunList(Arguments arguments, std::ostream &out, std::ostream &err, SnowGenerator &)
{
    const Command *const self = FindCommand("list");
    if (arguments.size() != 1 || IsOption(arguments[0]))
        return ReportUsageError(err, "list takes one folder", self);
    const std::string folder(arguments[0]);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return ReportFailure(err, "'" + folder + "' is not a folder");
    for (const std::string &name : platform::ListFiles(folder, kSummerMask)) {
        // A name holding a line break would not survive as a line of the list.
        if (name.find_first_of("\r\n") != std::string::npos) {
            err << "hoarvale: left out a name with a line break in '" << folder << "'\n";
            continue;
        }
        out << name << "\n";
    }
    return kExitDone;
}

}  // namespace hoarvale::cli
