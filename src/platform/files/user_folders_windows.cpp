#include <shlobj.h>
#include <windows.h>

#include "platform/files/user_folders.h"

namespace hoarvale::platform {

std::filesystem::path LocalAppDataFolder()
{
    // The wide form, so a user name outside the ANSI code page still gives the right folder.
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    return std::filesystem::path(folder);
}

}  // namespace hoarvale::platform
