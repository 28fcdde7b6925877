#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hoarvale::testing {

// A path the build names, as this program names that file: under Wine the build's Unix paths become the Windows
// paths Wine shows them at. Folders keep their trailing delimiter.
std::filesystem::path BuildPath(const std::string &path);

// Whether file names here may hold line ends and other control characters, as POSIX allows; Windows refuses them.
#ifdef _WIN32
inline constexpr bool kControlCharactersInFileNames = false;
#else
inline constexpr bool kControlCharactersInFileNames = true;
#endif

// A path written with '/' as this system writes it: the same here, on drive C with '\' on Windows.
std::string NativePath(std::string_view path);
// A file or folder below a folder this system named, the relative part given with '/': written as this system
// writes it.
std::string PathIn(std::string_view folder, std::string_view relative);

}  // namespace hoarvale::testing
