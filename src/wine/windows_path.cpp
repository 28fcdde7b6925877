#include "wine/windows_path.h"

#include <algorithm>

#include "platform/base/paths.h"

namespace hoarvale::wine {

using platform::kWindowsDelimiters;

namespace {

// A Windows program accepts either slash between names, whichever system reads its paths.
bool IsDelimiter(char c)
{
    return kWindowsDelimiters.find(c) != std::string_view::npos;
}

}  // namespace

std::optional<WindowsPath> SplitWindowsPath(std::string_view path)
{
    const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                          ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!hasDrive || (path.size() > 2 && !IsDelimiter(path[2])))
        return std::nullopt;
    WindowsPath split;
    split.drive = path[0] >= 'a' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
    path.remove_prefix(2);
    while (!path.empty()) {
        std::size_t end = 0;
        while (end < path.size() && !IsDelimiter(path[end]))
            ++end;
        const std::string_view name = path.substr(0, end);
        path.remove_prefix(std::min(end + 1, path.size()));
        // No name on disk can hold a NUL, and "." and ".." are resolved here, never above the drive's root.
        if (name.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (name == "..") {
            if (!split.names.empty())
                split.names.pop_back();
        } else if (!name.empty() && name != ".") {
            split.names.emplace_back(name);
        }
    }
    return split;
}

}  // namespace hoarvale::wine
