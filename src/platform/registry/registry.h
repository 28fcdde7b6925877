#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry_types.h"

// The registry classes the program is written against. The constants below carry the Windows names, so this
// header never meets <windows.h> in one translation unit.
namespace hoarvale::platform {

using HKEY = RegistryRoot;
inline constexpr HKEY HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr HKEY HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;

inline constexpr RegistryValueType REG_SZ = kRegString;

// One key of the registry at a time, under a chosen root.
class TRegistry {
public:
    // Starts at HKEY_CURRENT_USER with no key open. Keys are opened with the given access; Read lets a user
    // without write rights still open a key.
    explicit TRegistry(RegistryAccess access = RegistryAccess::ReadWrite) : access_(access) {}

    // Closes the open key; later paths start from the new root.
    void SetRootKey(HKEY root);

    // Opens a key: from the root when the path starts with a backslash, else below the open key. Creates it only
    // when canCreate is set. Returns false on any failure and never raises.
    bool OpenKey(std::string_view key, bool canCreate);
    void CloseKey() { current_.reset(); }

    // The open key's value as text: up to its first NUL or the end of the data; empty when the value does not
    // exist or has no data, whatever its type. Raises ERegistryException "Invalid data type for '%s'" when it has
    // data of a type other than text.
    std::string ReadString(std::string_view name) const;
    // Writes the text as REG_SZ: its bytes, and in the system registry the terminating NUL it counts in the size.
    // Raises "Failed to set data for '%s'".
    void WriteString(std::string_view name, std::string_view value);

private:
    RegistryAccess access_;
    HKEY root_ = HKEY_CURRENT_USER;
    std::optional<KeyPath> current_;
};

// A key of HKEY_CURRENT_USER used like a settings file: sections are its subkeys.
class TRegIniFile {
public:
    // With ReadWrite the key is created when missing; a failure here is not reported, and shows at the first
    // write. With Read nothing is ever created or written: every write raises.
    explicit TRegIniFile(std::string_view fileName, RegistryAccess access = RegistryAccess::ReadWrite);

    // The value as TRegistry::ReadString reads it, or the default when the section or the value does not exist.
    // The section is never created here.
    std::string ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) const;
    // The value's text as StrToIntDef converts it, or the default when it is missing or does not convert.
    std::int32_t ReadInteger(std::string_view section, std::string_view name, std::int32_t defaultValue) const;

    // Creates the section when missing ("Failed to create key %s", the section) and writes the text as REG_SZ
    // ("Failed to set data for '%s'", the value's name).
    void WriteString(std::string_view section, std::string_view name, std::string_view value);
    // WriteString of the number in decimal.
    void WriteInteger(std::string_view section, std::string_view name, std::int32_t value);

private:
    KeyPath SectionPath(std::string_view section) const;

    RegistryAccess access_;
    KeyPath key_;
};

}  // namespace hoarvale::platform
