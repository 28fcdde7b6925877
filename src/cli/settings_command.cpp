#include <string>

#include "cli/commands.h"
#include "cli/printable.h"
#include "cli/starting_settings.h"
#include "platform/base/native_path.h"
#include "settings/locations.h"
#include "settings/work_files.h"

namespace hoarvale::cli {

int RunSettingsCommand(const Words &words, std::ostream &out, std::ostream &err, season::SnowGenerator &)
{
    if (!words.operands.empty())
        return ReportUsageError(err, "settings takes no arguments", words.command);
    const settings::ProgramLocations program = settings::ResolveProgramLocations();
    // The window beeps when the host is missing; a report says so with an empty line instead.
    const settings::HostLocations host = settings::LookUpHost();
    const auto starting = LookUpStartingSettings(host, err);
    if (const auto *message = std::get_if<std::string>(&starting))
        return ReportFailure(err, *message);
    const auto &[texture, numbers, destination] = std::get<settings::StartingSettings>(starting);
    // One setting a line, whatever the values hold.
    out << "program=" << Printable(program.programFolder) << "\n"
        << "list=" << Printable(program.listFilePath) << "\n"
        << "host=" << Printable(host.hostFolder) << "\n"
        << "texture=" << Printable(texture) << "\n"
        << "winter=" << numbers.winter << "\n"
        << "fall=" << numbers.fall << "\n"
        << "destination=" << Printable(destination) << "\n";
    for (const season::Season season : season::kSeasons)
        out << "work-" << season::SeasonName(season) << "="
            << Printable(platform::TextOf(settings::WorkFilePath(season))) << "\n";
    return kExitDone;
}

}  // namespace hoarvale::cli
