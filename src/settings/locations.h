#pragma once

#include <string>
#include <string_view>

// Where the program finds its own files and the host simulator's textures.
namespace hoarvale::settings {

// The texture list beside the executable.
inline constexpr std::string_view kListFileName = "Kestrune.txt";
// The machine-wide key that names the host simulator's install folder, and its value.
inline constexpr std::string_view kHostKey = "\\Software\\Microsoft\\Microsoft Games\\Combat Flight Simulator\\1.00";
inline constexpr std::string_view kHostPathValue = "path";

struct ProgramLocations {
    std::string programFolder;  // Ends with the path delimiter.
    std::string listFilePath;
};

// The folder of the running executable and the texture list in it.
ProgramLocations ResolveProgramLocations();
// The same for an executable at the given path.
ProgramLocations LocationsOfExecutable(std::string_view executablePath);

struct HostLocations {
    std::string hostFolder;     // Empty when the host was not found.
    std::string textureFolder;  // Empty when the host was not found.
};

// The host's install folder as the machine-wide registry names it; empty when the key or value is missing, is not
// text or cannot be read. Nothing is reported.
std::string LookUpHostFolder();

// The host where it really is: as the machine-wide registry names it; else, on systems where the host runs under
// Wine, as the Wine prefix's own registry names it, its Windows path turned into the folder it names here (the
// texture folder matched on disk as well). Both empty when the host is not found. Nothing is reported.
HostLocations LookUpHost();

// The host's texture folder: the install folder and "Texture" joined as platform::JoinPathAlwaysDelimited joins them
// (a trailing delimiter on the install folder stays). Empty for an empty install folder.
std::string TextureFolderOf(std::string_view hostFolder);

}  // namespace hoarvale::settings
