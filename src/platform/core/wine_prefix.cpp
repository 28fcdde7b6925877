#include "wine_prefix.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sysutils.h"
#include "user_folders.h"
#include "wine_registry.h"

namespace hoarvale::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWow64Node = "Wow6432Node";

// The file's text when it is a regular file of at most maxBytes. Opened without blocking, so a FIFO planted under
// the name cannot hang the program, and then refused for not being a regular file.
std::optional<std::string> ReadRegularFile(const fs::path &path, std::uintmax_t maxBytes)
{
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<std::string> text;
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && static_cast<std::uintmax_t>(status.st_size) <= maxBytes)
        text.emplace();
    char buffer[65536];
    while (text) {
        const ssize_t count = read(file, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0 && errno == EINTR)
            continue;
        // A file that grows past the limit while it is read counts as too large as well.
        if (count < 0 || text->size() + static_cast<std::size_t>(count) > maxBytes)
            text.reset();
        else
            text->append(buffer, static_cast<std::size_t>(count));
    }
    close(file);
    return text;
}

// The entry of the folder with that name: its own spelling when it exists, else the first, in name order, of those
// whose names differ from it only in letter case.
std::optional<fs::path> FindEntry(const fs::path &folder, const std::string &name)
{
    std::error_code error;
    if (fs::exists(folder / name, error))
        return folder / name;
    std::optional<std::string> found;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string candidate = entry->path().filename().string();
        if (SameText(candidate, name) && (!found || candidate < *found))
            found = candidate;
    }
    if (!found)
        return std::nullopt;
    return folder / *found;
}

bool IsDelimiter(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace

fs::path WinePrefixFolder()
{
    if (const char *prefix = std::getenv("WINEPREFIX"); prefix != nullptr && prefix[0] != '\0')
        return prefix[0] == '/' ? fs::path(prefix) : fs::path();
    return HomeFolder() / ".wine";
}

std::optional<std::string> ReadWineMachineText(const fs::path &prefix, const KeyPath &key, std::string_view name)
{
    std::vector<KeyPath> views;
    if (!key.empty() && SameName(key.front(), "Software")) {
        KeyPath redirected = key;
        redirected.insert(redirected.begin() + 1, std::string(kWow64Node));
        views.push_back(std::move(redirected));
    }
    views.push_back(key);

    if (prefix.empty())
        return std::nullopt;
    const std::optional<std::string> text = ReadRegularFile(prefix / "system.reg", kMaxWineRegistryBytes);
    if (!text)
        return std::nullopt;
    const auto isView = [&](const KeyPath &path) {
        return std::ranges::any_of(
            views, [&](const KeyPath &view) { return view.size() == path.size() && StartsWithPath(path, view); });
    };
    const std::optional<WineRegistry> registry = ParseWineRegistry(*text, isView);
    if (!registry)
        return std::nullopt;
    for (const KeyPath &view : views) {
        const HiveKey *found = registry->FindKey(view);
        const RegistryValue *value = found == nullptr ? nullptr : FindValue(*found, name);
        if (std::optional<std::string> result = value == nullptr ? std::nullopt : TextOfValue(*value);
            result && !result->empty())
            return result;
    }
    return std::nullopt;
}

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

std::optional<fs::path> TranslateWindowsPath(const fs::path &prefix, std::string_view windowsPath)
{
    const std::optional<WindowsPath> split = SplitWindowsPath(windowsPath);
    if (prefix.empty() || !split)
        return std::nullopt;
    const std::optional<fs::path> link = FindEntry(prefix / "dosdevices", std::string{split->drive, ':'});
    std::error_code error;
    // The drive link's target, so the folder shows as the place it really is ("drive_c", or "/" for drive Z).
    fs::path folder = link ? fs::canonical(*link, error) : fs::path();
    if (folder.empty() || error)
        return std::nullopt;
    for (const std::string &name : split->names) {
        const std::optional<fs::path> entry = FindEntry(folder, name);
        if (!entry)
            return std::nullopt;
        folder = *entry;
    }
    if (!fs::is_directory(folder, error))
        return std::nullopt;
    return folder;
}

}  // namespace hoarvale::platform
