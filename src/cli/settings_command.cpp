#include <string>

#include "cli/commands.h"
#include "platform/base/exceptions.h"
#include "platform/base/native_path.h"
#include "platform/registry/registry.h"
#include "settings/locations.h"
#include "settings/work_files.h"

namespace hoarvale::cli {

std::variant<settings::StartingSettings, std::string> LookUpStartingSettings(const settings::HostLocations &host,
                                                                             std::ostream &err)
{
    try {
        // Read access: looking must not create the store's key or write the hive.
        const auto store = settings::OpenSettingsStore(platform::RegistryAccess::Read);
        settings::StartingSettings starting = settings::ReadStartingSettings(
            *store, host.textureFolder, settings::ResolveProgramLocations().programFolder);
        for (const platform::HKEY root : {platform::HKEY_LOCAL_MACHINE, platform::HKEY_CURRENT_USER})
            if (const auto problem = platform::RegistryReadProblem(root))
                ReportWarning(err, *problem + "; its settings count as missing");
        return starting;
    } catch (const platform::Exception &error) {
        // Only the per-user store raises here; the host's look-up swallows its errors. The key is named after the
        // store, since the value's name alone does not say where it lies.
        return platform::RegistryStoreLocation(platform::HKEY_CURRENT_USER) + ", key " +
               std::string(settings::kStoreKey.substr(1)) + "\\" + std::string(settings::kSettingsSection) + ": " +
               error.Message();
    }
}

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
    const settings::StartingSettings &stored = std::get<settings::StartingSettings>(starting);
    // One setting a line, whatever the values hold.
    out << "program=" << Printable(program.programFolder) << "\n"
        << "list=" << Printable(program.listFilePath) << "\n"
        << "host=" << Printable(host.hostFolder) << "\n"
        << "texture=" << Printable(stored.textureFolder) << "\n";
    for (const season::Season season : season::kSeasons)
        out << season::SeasonName(season) << "=" << stored.numbers.Of(season) << "\n";
    out << "destination=" << Printable(stored.destinationFolder) << "\n";
    for (const season::Season season : settings::kWindowSeasons)
        out << "work-" << season::SeasonName(season) << "="
            << Printable(platform::TextOf(settings::WorkFilePath(season))) << "\n";
    return kExitDone;
}

}  // namespace hoarvale::cli
