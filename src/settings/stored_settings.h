#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "number_text/field_number.h"
#include "platform/registry/registry.h"
#include "season/season_number.h"

// The values remembered per user between runs, kept in the settings section of the maker's key: the texture folder
// and the two season numbers, and after them the batch's destination folder.
namespace hoarvale::settings {

inline constexpr std::string_view kSettingsSection = "Rimefold";
inline constexpr std::string_view kStoreKey = "\\Software\\Brannick";
inline constexpr std::string_view kTextureValue = "Texture";
inline constexpr std::string_view kWinterValue = "Winter";
inline constexpr std::string_view kFallValue = "Fall";
inline constexpr std::string_view kDestinationValue = "Destination";
using season::SeasonNumbers;

// The limits of the window's two numeric fields. Both programs start from the stored numbers as these fields show
// them.
inline constexpr number_text::FieldLimits kWinterField{.min = -1000.0, .max = 255.0};
inline constexpr number_text::FieldLimits kFallField{.min = -1000.0, .max = 25.0};

// Where a season's number is stored, and the limits of its field.
struct SeasonSetting {
    std::string_view value;
    number_text::FieldLimits field;
};

constexpr SeasonSetting SeasonSettingOf(season::Season season)
{
    switch (season) {
    case season::Season::Winter:
        return {kWinterValue, kWinterField};
    case season::Season::Fall:
        return {kFallValue, kFallField};
    }
    return {};
}

// The settings store on the maker's key. ReadWrite creates the key when it is missing, so the store exists from
// the first start on; Read creates and writes nothing.
std::unique_ptr<platform::TRegIniFile> OpenSettingsStore(
    platform::RegistryAccess access = platform::RegistryAccess::ReadWrite);

// The stored texture folder, or the derived one when none is stored. A stored empty text stays empty.
std::string ReadTextureFolder(const platform::TRegIniFile &store, std::string_view derivedFolder);

// The stored destination folder; empty when none is stored.
std::string ReadDestinationFolder(const platform::TRegIniFile &store);

// Where the batch's destination starts: the stored folder while it is still a folder; else the program's folder,
// unless nothing can be created there (an installed copy, whose folder belongs to the system), and then the host's
// texture folder, where the simulator reads seasonal textures from. Without a host the program's folder stays.
std::string StartingDestination(std::string_view stored, std::string_view programFolder,
                                std::string_view hostTextureFolder);

// The stored season numbers (the winter threshold and the fall adjustment), each with its default when missing or
// not a number.
SeasonNumbers ReadSeasonNumbers(const platform::TRegIniFile &store);

// The numbers the window's fields show after start-up when these are stored: each held within its field's limits
// and made whole.
SeasonNumbers StartingNumbers(SeasonNumbers stored);

// What the program starts with: the stored texture folder and season numbers, and the batch's destination; and what
// a close stores for the next start. A value added here is read and written by the two functions below alone.
struct StartingSettings {
    std::string textureFolder;
    SeasonNumbers numbers;
    std::string destinationFolder;
};

// The stored settings, with the host's texture folder where none is stored and the defaults where a number is
// missing or not a number (see ReadTextureFolder and ReadSeasonNumbers), the numbers as the window's fields show
// them (StartingNumbers), and the destination as StartingDestination finds it. The window and the command line both
// start from here.
StartingSettings ReadStartingSettings(const platform::TRegIniFile &store, std::string_view hostTextureFolder,
                                      std::string_view programFolder);

// Writes "Texture", the season numbers ("Winter", "Fall") and "Destination" in this order, then closes the store. The
// first failure raises and leaves the later values unwritten and the store open, so a later attempt can try again. The
// store must be open.
void StoreSettings(std::unique_ptr<platform::TRegIniFile> &store, const StartingSettings &values);

}  // namespace hoarvale::settings
