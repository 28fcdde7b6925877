/*
 * Converts between UTF-8 text and filesystem paths, through UTF-16 on Windows and byte for byte
 * elsewhere.
 */
#include "platform/base/native_path.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace hoarvale::platform {

std::filesystem::path PathOf(std::string_view text)
{
#ifdef _WIN32
    // A length of 0 is an error to MultiByteToWideChar, so empty text is answered beforehand.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call, without a buffer, only measures; the second fills. The explicit length keeps
    // a terminating null out of the count, so the string ends with the text.
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return std::filesystem::path(std::move(wide));
#else
    return std::filesystem::path(std::string(text));
#endif
}

std::string TextOf(const std::filesystem::path &path)
{
#ifdef _WIN32
    const std::wstring &wide = path.native();
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    std::string text(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    return text;
#else
    return path.string();
#endif
}

}  // namespace hoarvale::platform
