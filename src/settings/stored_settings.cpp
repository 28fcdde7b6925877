/*
 * Loads the remembered settings into usable starting values and writes them back at the end.
 * ReadStartingSettings combines the single readers with StartingDestination and StartingNumbers,
 * which replace a folder that is gone and numbers outside their fields. StoreSettings takes the
 * same struct, so values pass through both directions in one shape.
 */
#include "settings/stored_settings.h"

#include <filesystem>
#include <system_error>

#include "platform/base/native_path.h"
#include "platform/files/folders.h"
#include "settings/program_folders.h"

namespace hoarvale::settings {

using platform::TRegIniFile;

std::unique_ptr<TRegIniFile> OpenSettingsStore(platform::RegistryAccess access)
{
    // This must come before the store is constructed, because the constructor is already given the
    // key to open.
    UseProgramSettingsFiles();
    return std::make_unique<TRegIniFile>(kStoreKey, access);
}

std::string ReadTextureFolder(const TRegIniFile &store, std::string_view derivedFolder)
{
    return store.ReadString(kSettingsSection, kTextureValue, derivedFolder);
}

std::string ReadDestinationFolder(const TRegIniFile &store)
{
    // A missing value and a stored empty text look the same here; StartingDestination passes over
    // both.
    return store.ReadString(kSettingsSection, kDestinationValue, "");
}

std::string StartingDestination(std::string_view stored, std::string_view programFolder,
                                std::string_view hostTextureFolder)
{
    std::error_code error;
    // With the error code, a folder that cannot be examined counts as gone instead of throwing.
    if (!stored.empty() && std::filesystem::is_directory(platform::PathOf(stored), error))
        return std::string(stored);
    // The host is tested first, so without one the program's folder is returned without being
    // probed.
    if (hostTextureFolder.empty() || platform::CanCreateFilesIn(platform::PathOf(programFolder)))
        return std::string(programFolder);
    return std::string(hostTextureFolder);
}

SeasonNumbers ReadSeasonNumbers(const TRegIniFile &store)
{
    SeasonNumbers numbers;
    for (const season::Season season : season::kSeasons)
        numbers.Of(season) =
            store.ReadInteger(kSettingsSection, SeasonSettingOf(season).value, SeasonNumbers{}.Of(season));
    return numbers;
}

SeasonNumbers StartingNumbers(SeasonNumbers stored)
{
    SeasonNumbers shown;
    // A stored fall number of 40 becomes 25, the top of its field.
    for (const season::Season season : season::kSeasons)
        shown.Of(season) = season::SeasonInteger(
            number_text::HeldNumber(static_cast<double>(stored.Of(season)), SeasonSettingOf(season).field, false));
    return shown;
}

StartingSettings ReadStartingSettings(const TRegIniFile &store, std::string_view hostTextureFolder,
                                      std::string_view programFolder)
{
    StartingSettings starting;
    starting.textureFolder = ReadTextureFolder(store, hostTextureFolder);
    starting.numbers = StartingNumbers(ReadSeasonNumbers(store));
    // The fallback is the host's own texture folder, not the stored one read above.
    starting.destinationFolder = StartingDestination(ReadDestinationFolder(store), programFolder, hostTextureFolder);
    return starting;
}

void StoreSettings(std::unique_ptr<TRegIniFile> &store, const StartingSettings &values)
{
    store->WriteString(kSettingsSection, kTextureValue, values.textureFolder);
    for (const season::Season season : season::kSeasons)
        store->WriteInteger(kSettingsSection, SeasonSettingOf(season).value, values.numbers.Of(season));
    store->WriteString(kSettingsSection, kDestinationValue, values.destinationFolder);
    // This empties the caller's pointer, so another call needs a newly opened store.
    store.reset();
}

}  // namespace hoarvale::settings
