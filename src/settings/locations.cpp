#include "settings/locations.h"

#include <exception>

#include "platform/base/paths.h"
#include "platform/base/sysutils.h"
#include "platform/files/folders.h"
#include "platform/registry/registry.h"
#include "settings/program_folders.h"
#if !defined(_WIN32)
#include "wine/wine_prefix.h"
#endif

namespace hoarvale::settings {

using namespace platform;

ProgramLocations ResolveProgramLocations()
{
    return LocationsOfExecutable(ModuleFileName());
}

ProgramLocations LocationsOfExecutable(std::string_view executablePath)
{
    ProgramLocations locations;
    locations.programFolder = ExtractFilePath(executablePath);
    locations.listFilePath = locations.programFolder + std::string(kListFileName);
    return locations;
}

std::string LookUpHostFolder()
{
    // Read access is all the look-up needs; asking for more would hide the host from every user who may not
    // change the machine-wide key.
    UseProgramSettingsFiles();
    TRegistry registry(RegistryAccess::Read);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKey(kHostKey, false))
        return {};
    try {
        return registry.ReadString(kHostPathValue);
    } catch (const std::exception &) {
        // A value that is not text means the same as no value: the host is not found.
        return {};
    }
}

std::string TextureFolderOf(std::string_view hostFolder)
{
    if (hostFolder.empty())
        return {};
    return JoinPathAlwaysDelimited(hostFolder, "Texture");
}

namespace {

#if !defined(_WIN32)
// Elsewhere the host runs under Wine, and its installer wrote its folder into the prefix's registry as a Windows
// path.
HostLocations LookUpHostInWinePrefix()
{
    const std::filesystem::path prefix = wine::WinePrefixFolder();
    const std::optional<std::string> windowsPath =
        wine::ReadWineMachineText(prefix, SplitKeyPath(kHostKey), kHostPathValue);
    const auto folder = windowsPath ? wine::TranslateWindowsPath(prefix, *windowsPath) : std::nullopt;
    if (!folder)
        return {};
    // The texture folder may differ in letter case on disk too; when it is missing, it is named as elsewhere.
    const auto texture = wine::TranslateWindowsPath(prefix, *windowsPath + "\\Texture");
    return {folder->string(), texture ? texture->string() : TextureFolderOf(folder->string())};
}
#endif

}  // namespace

HostLocations LookUpHost()
{
    if (std::string folder = LookUpHostFolder(); !folder.empty())
        return {folder, TextureFolderOf(folder)};
#if defined(_WIN32)
    return {};
#else
    return LookUpHostInWinePrefix();
#endif
}

}  // namespace hoarvale::settings
