#include "support/native_paths.h"

#ifdef _WIN32
#include <algorithm>

#include <windows.h>
#endif

namespace hoarvale::testing {

std::filesystem::path BuildPath(const std::string &path)
{
#ifdef _WIN32
    // The build names its files by their Unix paths when it runs the programs under Wine; Wine tells the name the
    // same file has for Windows programs. On Windows itself the path is already one.
    using ToDosName = wchar_t *(__cdecl *)(const char *);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto toDos =
        reinterpret_cast<ToDosName>(reinterpret_cast<void *>(GetProcAddress(kernel, "wine_get_dos_file_name")));
    if (path.starts_with('/') && toDos != nullptr) {
        if (wchar_t *dos = toDos(path.c_str())) {
            std::filesystem::path native(dos);
            HeapFree(GetProcessHeap(), 0, dos);
            return native;
        }
    }
    return std::filesystem::path(path).make_preferred();
#else
    return path;
#endif
}

std::string NativePath(std::string_view path)
{
#ifdef _WIN32
    std::string native = path.starts_with('/') ? "C:" + std::string(path) : std::string(path);
    std::replace(native.begin(), native.end(), '/', '\\');
    return native;
#else
    return std::string(path);
#endif
}

std::string PathIn(std::string_view folder, std::string_view relative)
{
    return NativePath(std::string(folder) + "/" + std::string(relative));
}

}  // namespace hoarvale::testing
