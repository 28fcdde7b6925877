/*
 * Judges whether a name can stand for a file of its own in a folder. FileNameProblem tests in a
 * fixed order and reports the first problem it meets; the tests after the first apply on Windows
 * alone, through kWindowsNames. EndsInDroppedCharacters puts the last of those questions to a
 * whole path, through the same helper.
 */
#include "platform/base/file_names.h"

#include <array>

#include "platform/base/paths.h"
#include "platform/base/sysutils.h"

namespace hoarvale::platform {

namespace {

#ifdef _WIN32
constexpr bool kWindowsNames = true;
#else
constexpr bool kWindowsNames = false;
#endif

constexpr std::string_view kWindowsForbidden = "?*<>\"|:";
constexpr std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};

bool IsDeviceName(std::string_view name)
{
    // The part before the first dot, without the blanks Windows drops before it.
    std::string_view stem = name.substr(0, name.find('.'));
    // "nul .txt" leaves the stem "nul ", which matches NUL once its blank is gone.
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    for (const std::string_view device : kDevices)
        if (SameText(stem, device))
            return true;
    for (const std::string_view device : kNumberedDevices)
        if (stem.size() == device.size() + 1 && SameText(stem.substr(0, device.size()), device) && stem.back() >= '1' &&
            stem.back() <= '9')
            return true;
    return false;
}

bool EndsInDroppedCharacter(std::string_view name)
{
    return !name.empty() && (name.back() == '.' || name.back() == ' ') && name != "." && name != "..";
}

}  // namespace

NameProblem FileNameProblem(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(kAnySystemDelimiters) != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return NameProblem::ReachesElsewhere;
    if (!kWindowsNames)
        return NameProblem::None;
    // The cast keeps UTF-8 bytes from 0x80 up out of the control range where char is signed.
    for (const char c : name)
        if (kWindowsForbidden.find(c) != std::string_view::npos || (static_cast<unsigned char>(c) < 0x20))
            return NameProblem::ForbiddenCharacter;
    // Comes before the test of the ending, so "CON." is reported as Device.
    if (IsDeviceName(name))
        return NameProblem::Device;
    if (EndsInDroppedCharacter(name))
        return NameProblem::OpensAnotherName;
    return NameProblem::None;
}

bool EndsInDroppedCharacters(std::string_view path)
{
    if (!kWindowsNames)
        return false;
    // Trailing separators hide the last name: "C:\dir.\" is judged by "dir.". A root keeps its own
    // separator.
    while (path.size() > RootLength(path) && IsPathDelimiter(path.back()))
        path.remove_suffix(1);
    // Without a delimiter npos + 1 wraps to 0, which takes the whole path as the name.
    return EndsInDroppedCharacter(path.substr(path.find_last_of(kPathDelimiters) + 1));
}

}  // namespace hoarvale::platform
