#include "settings/stored_settings.h"

#include "settings/program_folders.h"

namespace hoarvale::settings {

using platform::TRegIniFile;

std::unique_ptr<TRegIniFile> OpenSettingsStore(platform::RegistryAccess access)
{
    UseProgramSettingsFiles();
    return std::make_unique<TRegIniFile>(kStoreKey, access);
}

std::string ReadTextureFolder(const TRegIniFile &store, std::string_view derivedFolder)
{
    return store.ReadString(kSettingsSection, kTextureValue, derivedFolder);
}

SeasonNumbers ReadSeasonNumbers(const TRegIniFile &store)
{
    SeasonNumbers numbers;
    numbers.winter = store.ReadInteger(kSettingsSection, kWinterValue, kDefaultWinter);
    numbers.fall = store.ReadInteger(kSettingsSection, kFallValue, kDefaultFall);
    return numbers;
}

SeasonNumbers StartingNumbers(SeasonNumbers stored)
{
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
    store->WriteString(kSettingsSection, kTextureValue, textureFolder);
    store->WriteInteger(kSettingsSection, kWinterValue, numbers.winter);
    store->WriteInteger(kSettingsSection, kFallValue, numbers.fall);
    store.reset();
}

}  // namespace hoarvale::settings
