/*
 * Splits, joins and compares paths purely as text, without asking the file system. RootLength is
 * the base of it: ExtractFileDir uses it to leave a root's separator alone, and FolderChain starts
 * from it. SameFilePath splits with ExtractFilePath and compares the two parts by different rules.
 */
#include "platform/base/paths.h"

#include "platform/base/sysutils.h"

namespace hoarvale::platform {

namespace {

#ifdef _WIN32
// A drive's colon ends a folder part as a separator does: "C:name" is the name in the drive's current folder.
constexpr std::string_view kFolderEnds = "\\/:";
#else
constexpr std::string_view kFolderEnds = kPathDelimiters;
#endif

}  // namespace

// On Windows "C:\a" gives 3, "C:a" gives 2 and "\a" gives 1.
std::size_t RootLength(std::string_view path)
{
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':')
        return path.size() >= 3 && IsPathDelimiter(path[2]) ? 3 : 2;
#endif
    return !path.empty() && IsPathDelimiter(path[0]) ? 1 : 0;
}

std::string ExtractFilePath(std::string_view path)
{
    const std::size_t last = path.find_last_of(kFolderEnds);
    if (last == std::string_view::npos)
        return {};
    return std::string(path.substr(0, last + 1));
}

std::string ExtractFileName(std::string_view path)
{
    const std::size_t last = path.find_last_of(kFolderEnds);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string ExtractFileDir(std::string_view path)
{
    std::string folder = ExtractFilePath(path);
    // "/usr/x" gives "/usr", but "/x" gives "/", since stripping the root would leave an empty,
    // relative path. Only one separator is removed.
    if (folder.size() > RootLength(folder) && IsPathDelimiter(folder.back()))
        folder.pop_back();
    return folder;
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty() && !IsPathDelimiter(path.back()))
        path += PathDelim;
    return path += name;
}

std::string JoinPathAlwaysDelimited(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    path += PathDelim;
    return path += name;
}

bool SameFolder(std::string_view a, std::string_view b)
{
#ifdef _WIN32
    return SameText(a, b);
#else
    return a == b;
#endif
}

bool SameFilePath(std::string_view a, std::string_view b)
{
    // The folder part keeps its separator, so its size is also where the name starts.
    const std::size_t aName = ExtractFilePath(a).size();
    const std::size_t bName = ExtractFilePath(b).size();
    // Outside Windows "/a/X.bmp" and "/a/x.bmp" match, while "/A/x.bmp" matches neither.
    return SameFolder(a.substr(0, aName), b.substr(0, bName)) && SameText(a.substr(aName), b.substr(bName));
}

std::vector<std::string> FolderChain(std::string_view folder)
{
    std::vector<std::string> chain;
    const std::size_t root = RootLength(folder);
    if (root == 0)
        return chain;
    chain.emplace_back(folder.substr(0, root));
    for (std::size_t at = root; at < folder.size();) {
        std::size_t next = at;
        while (next < folder.size() && !IsPathDelimiter(folder[next]))
            ++next;
        // Doubled or trailing separators leave an empty name and add no entry: "/usr//lib" gives
        // "/", "/usr" and "/usr//lib".
        if (next > at)
            chain.emplace_back(folder.substr(0, next));
        at = next + 1;
    }
    return chain;
}

}  // namespace hoarvale::platform
