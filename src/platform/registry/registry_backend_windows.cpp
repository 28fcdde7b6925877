// The registry of Windows itself. Built only there.
#include <string>

#include <windows.h>

#include "platform/registry/registry_backend.h"

namespace hoarvale::platform::backend {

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
        const std::string path = JoinKeyPath(key);
        if (RegOpenKeyExA(Handle(root), path.c_str(), 0, access, &key_) != ERROR_SUCCESS)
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
std::wstring Widened(const char *bytes, std::size_t size)
{
    if (size == 0)
        return {};
    const int length = static_cast<int>(size);
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, length, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

REGSAM Rights(RegistryAccess access)
{
    return access == RegistryAccess::Read ? KEY_READ : KEY_ALL_ACCESS;
}

}  // namespace

bool KeyExists(RegistryRoot root, const KeyPath &key, RegistryAccess access)
{
    return OpenedKey(root, key, Rights(access)).get() != nullptr;
}

std::optional<RegistryValue> ReadValue(RegistryRoot root, const KeyPath &key, std::string_view name)
{
    const OpenedKey opened(root, key, KEY_QUERY_VALUE);
    if (opened.get() == nullptr)
        return std::nullopt;
    const std::string valueName(name);
    RegistryValue value;
    // The value may grow between asking for its size and reading it; ask again then.
    for (;;) {
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExA(opened.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        value.data.resize(size);
        const LSTATUS status = RegQueryValueExA(opened.get(), valueName.c_str(), nullptr, &type,
                                                value.data.empty() ? nullptr : value.data.data(), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        value.type = type;
        value.data.resize(size);
        return value;
    }
}

bool CreateKey(RegistryRoot root, const KeyPath &key)
{
    const std::string path = JoinKeyPath(key);
    HKEY created = nullptr;
    if (RegCreateKeyExA(Handle(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &created, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(created);
    return true;
}

bool WriteValue(RegistryRoot root, const KeyPath &key, std::string_view name, const RegistryValue &value)
{
    const OpenedKey opened(root, key, KEY_SET_VALUE);
    if (opened.get() == nullptr)
        return false;
    // Text is stored with its terminating NUL counted in its size, as the system asks: tools that export and import
    // the registry drop a text's last character as its terminator.
    const std::wstring valueName = Widened(name.data(), name.size());
    const auto *bytes = reinterpret_cast<const char *>(value.data.data());
    const std::wstring text = IsTextType(value.type) ? Widened(bytes, value.data.size()) : std::wstring();
    const auto *data = IsTextType(value.type) ? reinterpret_cast<const BYTE *>(text.c_str()) : value.data.data();
    const std::size_t size = IsTextType(value.type) ? (text.size() + 1) * sizeof(wchar_t) : value.data.size();
    return RegSetValueExW(opened.get(), valueName.c_str(), 0, value.type, size == 0 ? nullptr : data,
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

void SetFolderName(std::string_view)
{
    // The system's registry is not kept in files of the program's.
}

std::string StoreLocation(RegistryRoot root)
{
    return root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

void ForgetReads()
{
    // The system's registry keeps its keys itself; nothing is held here.
}

std::optional<std::string> ReadProblem(RegistryRoot)
{
    // The system registry is never unreadable as a whole; a key or value that is missing says so by itself.
    return std::nullopt;
}

}  // namespace hoarvale::platform::backend
