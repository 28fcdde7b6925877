// The registry of Windows itself. Built only there.
#include <string>

#include <windows.h>

#include "platform/registry/registry_backend.h"

namespace hoarvale::platform {

namespace {

HKEY Handle(RegistryRoot root)
{
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// An open key, closed again when the object goes.
class OpenedKey {
public:
    OpenedKey(RegistryRoot root, const KeyPath &key, REGSAM access)
    {
        if (RegOpenKeyExA(Handle(root), JoinKeyPath(key).c_str(), 0, access, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenedKey()
    {
        if (key_ != nullptr)
            RegCloseKey(key_);
    }
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;

    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Text in the ANSI code page, as the wide characters the registry keeps.
std::wstring Widened(std::string_view text)
{
    const int size = static_cast<int>(text.size());
    std::wstring wide(
        size == 0 ? 0u : static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)),
        L'\0');
    if (!wide.empty())
        MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

}  // namespace

namespace backend {

bool KeyExists(RegistryRoot root, const KeyPath &key, RegistryAccess access)
{
    return OpenedKey(root, key, access == RegistryAccess::Read ? KEY_READ : KEY_ALL_ACCESS).get() != nullptr;
}

std::optional<RegistryValue> ReadValue(RegistryRoot root, const KeyPath &key, std::string_view name)
{
    const OpenedKey opened(root, key, KEY_QUERY_VALUE);
    const std::string valueName(name);
    RegistryValue value;
    // The value may grow between asking for its size and reading it; ask again then.
    for (LSTATUS status = ERROR_MORE_DATA; opened.get() != nullptr && status == ERROR_MORE_DATA;) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(opened.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        value.data.resize(size);
        status = RegQueryValueExA(opened.get(), valueName.c_str(), nullptr, &type,
                                  value.data.empty() ? nullptr : value.data.data(), &size);
        value.type = type;
        value.data.resize(size);
        if (status == ERROR_SUCCESS)
            return value;
    }
    return std::nullopt;
}

bool CreateKey(RegistryRoot root, const KeyPath &key)
{
    HKEY created = nullptr;
    if (RegCreateKeyExA(Handle(root), JoinKeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &created, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(created);
    return true;
}

bool WriteValue(RegistryRoot root, const KeyPath &key, std::string_view name, const RegistryValue &value)
{
    const OpenedKey opened(root, key, KEY_SET_VALUE);
    // Text is stored with its terminating NUL counted in its size, as the system asks: tools that export and import
    // the registry drop a text's last character as its terminator.
    const bool text = IsTextType(value.type);
    const std::wstring wide =
        text ? Widened({reinterpret_cast<const char *>(value.data.data()), value.data.size()}) : std::wstring();
    const auto *data = text ? reinterpret_cast<const BYTE *>(wide.c_str()) : value.data.data();
    const std::size_t size = text ? (wide.size() + 1) * sizeof(wchar_t) : value.data.size();
    return opened.get() != nullptr &&
           RegSetValueExW(opened.get(), Widened(name).c_str(), 0, value.type, size == 0 ? nullptr : data,
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

}  // namespace backend

void SetRegistryFolderName(std::string_view)
{
    // The system's registry is not kept in files of the program's.
}

std::string RegistryStoreLocation(RegistryRoot root)
{
    return root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

void ForgetRegistryReads()
{
    // The system's registry keeps its keys itself; nothing is held here.
}

std::optional<std::string> RegistryReadProblem(RegistryRoot)
{
    // The system registry is never unreadable as a whole; a key or value that is missing says so by itself.
    return std::nullopt;
}

}  // namespace hoarvale::platform
