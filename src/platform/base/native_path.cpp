#include "platform/base/native_path.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace hoarvale::platform {

std::filesystem::path PathOf(std::string_view text)
{
#ifdef _WIN32
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return std::filesystem::path(std::move(wide));
#else
    return std::filesystem::path(std::string(text));
#endif
}

}  // namespace hoarvale::platform
