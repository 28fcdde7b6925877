#pragma once

#include <filesystem>

// The folders the program keeps its own files in, each named after the program: its settings files (where the
// registry is kept in files), its work files and the runs its batches keep.
namespace hoarvale::settings {

// Points the registry at the program's settings files; the settings do so before they read or write any.
void UseProgramSettingsFiles();

// The program's folder in the user's data folder ($XDG_DATA_HOME, else ~/.local/share), or in the local application
// data folder on Windows.
std::filesystem::path ProgramDataFolder();

// Where the work files live. Elsewhere than on Windows never a fixed name in a shared temporary folder, where another
// user could plant a link under that name: the runtime folder only when it is private, else the cache folder.
std::filesystem::path WorkFolder();

// Makes the work files' folder, private to this user where the system has such rights; false when it cannot be made.
bool MakeWorkFolder();

}  // namespace hoarvale::settings
