#include <string>

#include "app/settings/locations.h"
#include "app/settings/stored_settings.h"
#include "commands.h"
#include "platform/core/exceptions.h"
#include "app/settings/work_files.h"

namespace hoarvale::cli {

int RunSettings(Arguments arguments, std::ostream &out, std::ostream &err, SnowGenerator &)
{
    if (!arguments.empty())
        return ReportUsageError(err, "settings takes no arguments", FindCommand("settings"));
    try {
        const app::ProgramLocations program = app::ResolveProgramLocations();
        // The window beeps when the host is missing; a report says so with an empty line instead.
        const app::HostLocations host = app::LookUpHost();
        // Read access: looking must not create the store's key or write the hive.
        const auto store = app::OpenSettingsStore(platform::RegistryAccess::Read);
        const std::string texture = app::ReadTextureFolder(*store, host.textureFolder);
        const app::SeasonNumbers numbers = app::ReadSeasonNumbers(*store);
        out << "program=" << program.programFolder << "\n"
            << "list=" << program.listFilePath << "\n"
            << "host=" << host.hostFolder << "\n"
            << "texture=" << texture << "\n"
            << "winter=" << numbers.winter << "\n"
            << "fall=" << numbers.fall << "\n"
            << "work-winter=" << app::WorkFilePath(Season::Winter).string() << "\n"
            << "work-fall=" << app::WorkFilePath(Season::Fall).string() << "\n";
    } catch (const platform::Exception &error) {
        return ReportFailure(err, error.Message());
    }
    return kExitDone;
}

}  // namespace hoarvale::cli
