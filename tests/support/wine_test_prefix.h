#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Wine prefixes made in code, laid out as Wine lays them out, for the prefix, locations and command-line tests.
namespace hoarvale::testing {

// Whether the program looks for the host in a Wine prefix here: everywhere but on Windows itself, where the host's
// installer wrote the real registry.
#ifdef _WIN32
inline constexpr bool kWinePrefixesHere = false;
#else
inline constexpr bool kWinePrefixesHere = true;
#endif
inline constexpr std::string_view kNoWinePrefixesReason =
    "on Windows the host's installer wrote the real registry, and there is no Wine prefix to look in";

// The host's key in system.reg as a 32-bit prefix writes it, and as a 64-bit prefix keeps a 32-bit program's key.
inline constexpr std::string_view kWineHostKey32 =
    "[Software\\\\Microsoft\\\\Microsoft Games\\\\Combat Flight Simulator\\\\1.00] 1700000000\n";
inline constexpr std::string_view kWineHostKey64 =
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Microsoft Games\\\\Combat Flight Simulator\\\\1.00] 1700000000\n";

struct WinePrefixLayout {
    std::string arch = "win64";    // The "#arch=" line of system.reg.
    std::string driveLink = "c:";  // The name of drive C's link in dosdevices; empty for no dosdevices at all.
};

// Makes drive_c, the drive link dosdevices/<driveLink> -> ../drive_c and a system.reg holding the header, the
// "#arch=" line and the body.
void MakeWinePrefix(const std::filesystem::path &prefix, std::string_view systemRegBody,
                    const WinePrefixLayout &layout = {});

}  // namespace hoarvale::testing
