#include <string>

#include "app/settings/locations.h"
#include "app/settings/stored_settings.h"
#include "app/settings/work_files.h"
#include "commands.h"
#include "platform/core/exceptions.h"
#include "platform/core/registry.h"
#include "printable.h"

namespace hoarvale::cli {

namespace {

// A store that exists but reads as empty is said before its defaults are printed.
void WarnAboutUnreadStores(std::ostream &err)
{
    for (const platform::HKEY root : {platform::HKEY_LOCAL_MACHINE, platform::HKEY_CURRENT_USER})
        if (const auto problem = platform::RegistryReadProblem(root))
            ReportWarning(err, *problem + "; its settings count as missing");
}

}  // namespace

int RunSettings(Arguments arguments, std::ostream &out, std::ostream &err, SnowGenerator &)
{
    if (!arguments.empty())
        return ReportUsageError(err, "settings takes no arguments", FindCommand("settings"));
    const app::ProgramLocations program = app::ResolveProgramLocations();
    // The window beeps when the host is missing; a report says so with an empty line instead.
    const app::HostLocations host = app::LookUpHost();
    std::string texture;
    app::SeasonNumbers numbers;
    try {
        // Read access: looking must not create the store's key or write the hive.
        const auto store = app::OpenSettingsStore(platform::RegistryAccess::Read);
        texture = app::ReadTextureFolder(*store, host.textureFolder);
        numbers = app::ReadSeasonNumbers(*store);
    } catch (const platform::Exception &error) {
        // Only the per-user store raises here; the host's look-up swallows its errors.
        return ReportFailure(err, platform::RegistryStoreLocation(platform::HKEY_CURRENT_USER) + ": " +
                                      error.Message());
    }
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
