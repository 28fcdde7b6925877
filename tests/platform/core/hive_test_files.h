#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "test_support.h"

// Hive files written by hand, where the program looks for them, for the registry, settings and command-line tests.
namespace hoarvale::testing {

std::filesystem::path UserHivePath(const IsolatedUserFolders &folders);
std::filesystem::path MachineHivePath(const IsolatedUserFolders &folders);

// Writes "REGEDIT4", a blank line and the body, making the file's folder first.
void WriteHive(const std::filesystem::path &path, std::string_view body);

std::string ReadText(const std::filesystem::path &path);

// Every file and folder below the root, with each file's content (or what it is, for links and special files), so
// a test can show nothing was written.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path &root);

}  // namespace hoarvale::testing
