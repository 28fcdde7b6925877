#include <string>

#include <shlobj.h>
#include <windows.h>

#include "platform/files/user_folders.h"

namespace hoarvale::platform {

std::filesystem::path LocalAppDataFolder()
{
    // The variable the system sets from the user's profile comes first, as the base-directory variables do
    // elsewhere, so that a user (or a test) can point the program's own files somewhere else; only an absolute
    // folder counts. The wide forms, so a user name outside the ANSI code page still gives the right folder.
    std::wstring named(MAX_PATH, L'\0');
    DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", named.data(), static_cast<DWORD>(named.size()));
    if (length > named.size()) {
        named.resize(length);
        length = GetEnvironmentVariableW(L"LOCALAPPDATA", named.data(), static_cast<DWORD>(named.size()));
    }
    if (length > 0 && length < named.size()) {
        named.resize(length);
        std::filesystem::path folder(std::move(named));
        if (folder.is_absolute())
            return folder;
    }
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return std::filesystem::path(folder);
}

}  // namespace hoarvale::platform
