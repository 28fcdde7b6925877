#include <string>

#include "app/settings/locations.h"
#include "app/settings/work_files.h"
#include "commands.h"
#include "printable.h"
#include "starting_settings.h"

namespace hoarvale::cli {

int RunSettings(Arguments arguments, std::ostream &out, std::ostream &err, SnowGenerator &)
{
    if (!arguments.empty())
        return ReportUsageError(err, "settings takes no arguments", FindCommand("settings"));
    const app::ProgramLocations program = app::ResolveProgramLocations();
    // The window beeps when the host is missing; a report says so with an empty line instead.
    const app::HostLocations host = app::LookUpHost();
    const auto starting = ReadStartingSettings(host);
    if (const auto *message = std::get_if<std::string>(&starting))
        return ReportFailure(err, *message);
    const auto &[texture, numbers] = std::get<StartingSettings>(starting);
    WarnAboutUnreadStores(err);
    // One setting a line, whatever the values hold.
    out << "program=" << Printable(program.programFolder) << "\n"
        << "list=" << Printable(program.listFilePath) << "\n"
        << "host=" << Printable(host.hostFolder) << "\n"
        << "texture=" << Printable(texture) << "\n"
        << "winter=" << numbers.winter << "\n"
        << "fall=" << numbers.fall << "\n"
        << "work-winter=" << Printable(app::WorkFilePath(Season::Winter).string()) << "\n"
        << "work-fall=" << Printable(app::WorkFilePath(Season::Fall).string()) << "\n";
    return kExitDone;
}

}  // namespace hoarvale::cli
