#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/isolated_user_folders.h"

// Hive files written by hand, where the program looks for them, for the registry, settings and command-line tests.
namespace hoarvale::testing {

// Whether the registry lives in hive files here; on Windows it is the real one.
#ifdef _WIN32
inline constexpr bool kHiveFilesHere = false;
#else
inline constexpr bool kHiveFilesHere = true;
#endif

// The key the host's installer keeps its folder under, the store's key and its settings section, each as a hive
// names it on a line of its own.
inline constexpr std::string_view kHostKeyLine =
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft Games\\Combat Flight Simulator\\1.00]\n";
inline constexpr std::string_view kStoreKeyLine = "[HKEY_CURRENT_USER\\Software\\Brannick]\n";
inline constexpr std::string_view kSectionLine = "[HKEY_CURRENT_USER\\Software\\Brannick\\Rimefold]\n";

// The folder of the hive files that the program names (see SetRegistryFolderName), which tests of the registry alone
// name as well.
inline constexpr std::string_view kHiveFolderName = "hoarvale";

// The text that many times over, for names and paths at the registry's limits.
std::string RepeatedText(std::size_t times, std::string_view text);

std::filesystem::path UserHivePath(const IsolatedUserFolders &folders);
std::filesystem::path MachineHivePath(const IsolatedUserFolders &folders);

// Where the user's keys are kept, as messages name it: the hive file, or on Windows the root's name.
std::string UserStoreName(const IsolatedUserFolders &folders);

// Writes "REGEDIT4", a blank line and the body, making the file's folder first. On Windows the body's keys and
// values go into the real registry instead, and a body that does not parse raises: the tests that need a damaged
// hive file are for the hive files only.
void WriteHive(const std::filesystem::path &path, std::string_view body);

// Makes a key of HKEY_CURRENT_USER that lives only in memory. Nothing that lasts can be made below it, so creating
// a subkey there fails as a full or locked registry would. Windows only; elsewhere it does nothing.
void MakeVolatileUserKey(const std::string &path);

#ifdef _WIN32
// The names of a key's values in the order the registry lists them.
std::vector<std::string> UserValueNames(const std::string &path);
// A key's string values, each name with its text (a terminating NUL, where the data holds one, left out), in the
// order the registry lists them; a value of another type shows its type's number in brackets instead, and one of
// more than 64 KiB says so.
std::vector<std::pair<std::string, std::string>> UserStringValues(const std::string &path);
#endif

}  // namespace hoarvale::testing
