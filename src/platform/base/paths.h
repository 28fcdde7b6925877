#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The one rule for taking paths apart and putting them together, as text. Windows takes '\' and '/' between names
// and a drive letter's colon before them; other systems take '/' alone.
namespace hoarvale::platform {

// What separates the names of a Windows path, wherever it is read.
inline constexpr std::string_view kWindowsDelimiters = "\\/";
// What separates names on any system: a name that must stay in its folder holds none of these.
inline constexpr std::string_view kAnySystemDelimiters = "\\/";

#ifdef _WIN32
// The character that separates a folder from the name inside it, as this system writes paths.
inline constexpr char PathDelim = '\\';
// Every character this system takes for a separator.
inline constexpr std::string_view kPathDelimiters = kWindowsDelimiters;
#else
inline constexpr char PathDelim = '/';
inline constexpr std::string_view kPathDelimiters = "/";
#endif

// Whether this system takes the character for a separator between names.
constexpr bool IsPathDelimiter(char c)
{
    return kPathDelimiters.find(c) != std::string_view::npos;
}

// The length of the root at the front of a path: "/" here; "C:\", "C:/" or "C:" (a drive's current folder) and "\"
// on Windows; 0 for a relative path.
std::size_t RootLength(std::string_view path);

// The folder part of a path: everything up to and including the last separator (on Windows also the drive's
// colon); empty when there is none.
std::string ExtractFilePath(std::string_view path);

// The name part of a path: what follows the folder part.
std::string ExtractFileName(std::string_view path);

// The folder part of a path in the lists' form: without the trailing separator unless that is a root's.
std::string ExtractFileDir(std::string_view path);

// A folder and a name in it, with one PathDelim between them unless the folder already ends in a separator; an
// empty folder gives the name alone. The folder and file lists and the save dialog build their paths so.
std::string JoinPath(std::string_view folder, std::string_view name);

// The folder, PathDelim and the name, joined as they are: a folder that ends in a separator gets a second one, and
// an empty folder gives the name in the root. The batch and the host's texture folder build their paths so.
std::string JoinPathAlwaysDelimited(std::string_view folder, std::string_view name);

// Whether two folders are one as this system's file systems spell them: exactly here, where names differing in
// letter case are different folders; without regard to the case of ASCII letters on Windows.
bool SameFolder(std::string_view a, std::string_view b);

// Whether two paths name one file as the file list sees them: the folders as SameFolder compares them, the names
// without regard to the case of ASCII letters, as the list finds names.
bool SameFilePath(std::string_view a, std::string_view b);

// The chain of folders from the root down to the folder itself, each in the lists' form; empty for a relative
// path.
std::vector<std::string> FolderChain(std::string_view folder);

}  // namespace hoarvale::platform
