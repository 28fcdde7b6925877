#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "platform/files/folders.h"
#include "season/season.h"

namespace hoarvale::cli {

int RunListCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &)
{
    if (words.operands.size() != 1)
        return ReportUsageError(err, "list takes one folder", words.command);
    const std::string folder(words.operands.front());
    if (const auto problem = FolderArgumentProblem(folder, true))
        return ReportFailure(err, *problem);
    std::error_code error;
    // A folder that cannot be read must not pass for one without textures: its list would come out empty.
    const std::vector<std::string> names = platform::ListFiles(folder, season::kSummerMask, &error);
    if (error)
        return ReportFailure(err, "cannot read the folder '" + folder + "': " + error.message());
    for (const std::string &name : names) {
        // A name holding a line break would not survive as a line of the list.
        if (name.find_first_of("\r\n") != std::string::npos) {
            ReportWarning(err, "left out '" + name + "', whose name holds a line break");
            continue;
        }
        out << name << "\n";
    }
    return kExitDone;
}

}  // namespace hoarvale::cli
