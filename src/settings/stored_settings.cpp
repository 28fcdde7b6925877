/*
 * Carries the texture folder and the two season numbers between the settings store and the
 * program. At start-up the numbers are read raw and then passed through the field limits, while
 * saving writes what it is given without limiting it. Saving also ends the life of the store it is
 * handed.
 */
#include "settings/stored_settings.h"

namespace hoarvale::settings {

using platform::TRegIniFile;

std::unique_ptr<TRegIniFile> OpenSettingsStore(platform::RegistryAccess access)
{
    return std::make_unique<TRegIniFile>(kStoreKey, access);
}

std::string ReadTextureFolder(const TRegIniFile &store, std::string_view derivedFolder)
{
    return store.ReadString(SettingsSection, kTextureValue, derivedFolder);
}

SeasonNumbers ReadSeasonNumbers(const TRegIniFile &store)
{
    SeasonNumbers numbers;
    numbers.winter = store.ReadInteger(SettingsSection, kWinterValue, kDefaultWinter);
    numbers.fall = store.ReadInteger(SettingsSection, kFallValue, kDefaultFall);
    return numbers;
}

SeasonNumbers StartingNumbers(SeasonNumbers stored)
{
    // With the fall field's maximum of 25, a stored 40 starts as 25.
    const auto shown = [](std::int32_t number, number_text::FieldLimits limits) {
        return season::SeasonInteger(number_text::HeldNumber(static_cast<double>(number), limits, false));
    };
    return {shown(stored.winter, kWinterField), shown(stored.fall, kFallField)};
}

StartingSettings ReadStartingSettings(const TRegIniFile &store, std::string_view hostTextureFolder)
{
    return {ReadTextureFolder(store, hostTextureFolder), StartingNumbers(ReadSeasonNumbers(store))};
}

void StoreSettings(std::unique_ptr<TRegIniFile> &store, std::string_view textureFolder, SeasonNumbers numbers)
{
    store->WriteString(SettingsSection, kTextureValue, textureFolder);
    store->WriteInteger(SettingsSection, kWinterValue, numbers.winter);
    store->WriteInteger(SettingsSection, kFallValue, numbers.fall);
    // Reached only when no write has thrown. The caller's pointer is null from here on, so another
    // save needs a newly opened store.
    store.reset();
}

}  // namespace hoarvale::settings
