/*
 * Finds a Wine prefix and answers two questions from its files without changing them. Registry
 * lookups read system.reg afresh on each call, parse just the keys asked for and take the first
 * non-empty text. Path lookups split the Windows path first, then walk the real folders from the
 * drive's link. An empty prefix gives none in both, so it never turns into a path relative to the
 * current folder.
 */
#include "wine/wine_prefix.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/paths.h"
#include "platform/base/sysutils.h"
#include "platform/files/file_text.h"
#include "platform/files/folders.h"
#include "platform/files/input_file.h"
#include "platform/files/user_folders.h"
#include "wine/windows_path.h"
#include "wine/wine_registry.h"

namespace hoarvale::wine {

using namespace platform;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWow64Node = "Wow6432Node";

// The file's text when it is a regular file of at most maxBytes.
std::optional<FileText> ReadRegularFile(const fs::path &path, std::uintmax_t maxBytes)
{
    InputFile source = OpenInputFile(path, maxBytes);
    FileText text;
    if (ReadFileText(source, maxBytes, text))
        return std::nullopt;
    return text;
}

}  // namespace

fs::path WinePrefixFolder()
{
    // An empty WINEPREFIX counts as unset; a relative one gives an empty path instead of falling
    // back to the home folder.
    if (const char *prefix = std::getenv("WINEPREFIX"); prefix != nullptr && prefix[0] != '\0')
        return RootLength(prefix) > 0 ? fs::path(prefix) : fs::path();
    return HomeFolder() / ".wine";
}

std::optional<std::string> ReadWineMachineText(const fs::path &prefix, const KeyPath &key, std::string_view name)
{
    // Order is precedence: for Software\Maker the views are Software\Wow6432Node\Maker, then
    // Software\Maker. A key outside Software has one view.
    std::vector<KeyPath> views;
    if (!key.empty() && SameText(key.front(), "Software")) {
        KeyPath redirected = key;
        redirected.insert(redirected.begin() + 1, std::string(kWow64Node));
        views.push_back(std::move(redirected));
    }
    views.push_back(key);

    if (prefix.empty())
        return std::nullopt;
    const std::optional<FileText> text = ReadRegularFile(prefix / "system.reg", kMaxWineRegistryBytes);
    if (!text)
        return std::nullopt;
    const std::optional<Hive> registry = ReadWineKeys(text->Text(), views);
    if (!registry)
        return std::nullopt;
    // A value that is missing, not text or empty in one view does not end the search; the next
    // view is tried.
    for (const KeyPath &view : views) {
        const HiveKey *found = registry->FindKey(view);
        const RegistryValue *value = found == nullptr ? nullptr : FindValue(*found, name);
        if (std::optional<std::string> result = value == nullptr ? std::nullopt : TextOfValue(*value);
            result && !result->empty())
            return result;
    }
    return std::nullopt;
}

std::optional<fs::path> TranslateWindowsPath(const fs::path &prefix, std::string_view windowsPath)
{
    const std::optional<WindowsPath> split = SplitWindowsPath(windowsPath);
    if (prefix.empty() || !split)
        return std::nullopt;
    // The braces build the two characters "C:"; parentheses would choose the count constructor and
    // give 67 colons.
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
    // The last name may have matched a file, which is no folder to return.
    if (!fs::is_directory(folder, error))
        return std::nullopt;
    return folder;
}

}  // namespace hoarvale::wine
