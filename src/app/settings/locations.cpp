#include "locations.h"

#include <exception>

#include "platform/core/beep.h"
#include "platform/core/registry.h"
#include "platform/core/sysutils.h"

namespace hoarvale::app {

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
    return std::string(hostFolder) + PathDelim + "Texture";
}

HostLocations FindHostTextureFolder()
{
    HostLocations host;
    host.hostFolder = LookUpHostFolder();
    if (host.hostFolder.empty())
        MessageBeep();
    host.textureFolder = TextureFolderOf(host.hostFolder);
    return host;
}

}  // namespace hoarvale::app
