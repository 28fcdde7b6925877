#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_types.h"

// A Wine prefix: the folder in which Windows programs run on this system, with their registry and drives. Only
// ever read.
namespace hoarvale::wine {

// A system.reg larger than this is not read at all: real ones stay far below it.
inline constexpr std::uintmax_t kMaxWineRegistryBytes = 64u * 1024u * 1024u;

// $WINEPREFIX when it is set, else ".wine" in the home folder. Empty when WINEPREFIX is not an absolute path, which
// Wine itself refuses.
std::filesystem::path WinePrefixFolder();

// The text of a machine-wide value as a 32-bit Windows program in the prefix reads it: below
// "Software\Wow6432Node" first (where a 64-bit prefix keeps its 32-bit programs' keys), then the key as written.
// None when the prefix's system.reg is missing, is not a regular file, is larger than kMaxWineRegistryBytes or
// cannot be read, and when neither key holds a non-empty text value of that name.
std::optional<std::string> ReadWineMachineText(const std::filesystem::path &prefix, const platform::KeyPath &key,
                                               std::string_view name);

// The Linux folder a Windows folder path names in the prefix: the drive through the prefix's "dosdevices" link
// (its letter in either case), then each name matched on disk without regard to letter case, as Wine does. None
// when the path cannot be split, the drive has no link, or any folder on the way does not exist.
std::optional<std::filesystem::path> TranslateWindowsPath(const std::filesystem::path &prefix,
                                                          std::string_view windowsPath);

}  // namespace hoarvale::wine
