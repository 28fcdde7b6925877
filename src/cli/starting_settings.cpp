#include "cli/starting_settings.h"

#include "cli/command_line.h"
#include "platform/base/exceptions.h"
#include "platform/registry/registry.h"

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

}  // namespace hoarvale::cli
