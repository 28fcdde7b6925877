#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Windows paths as a prefix's registry holds them, taken apart without looking at any disk.
namespace hoarvale::wine {

// A drive-absolute Windows path taken apart: "C:\Games\.\CFS\..\Kit" is drive 'C' and the names Games, Kit.
struct WindowsPath {
    char drive = 'C';
    std::vector<std::string> names;

    bool operator==(const WindowsPath &) const = default;
};

// None for anything but a drive letter, a colon and then a delimiter or the end: relative paths, paths relative to
// a drive's current folder and network paths have no place in the prefix.
std::optional<WindowsPath> SplitWindowsPath(std::string_view path);

}  // namespace hoarvale::wine
