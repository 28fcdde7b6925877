#include "platform/registry/registry.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/base/sysutils.h"
#include "platform/registry/registry_backend.h"

namespace hoarvale::platform {

namespace {

// The value's text, none when it does not exist; raises for a value that is not text.
std::optional<std::string> ReadText(RegistryRoot root, const KeyPath &key, std::string_view name)
{
    const std::optional<RegistryValue> value = backend::ReadValue(root, key, name);
    std::optional<std::string> text = value ? TextOfValue(*value) : std::nullopt;
    if (value && !text)
        throw ERegistryException(FormatText("Invalid data type for '%s'", std::string(name)));
    return text;
}

void WriteText(RegistryRoot root, const KeyPath &key, RegistryAccess access, std::string_view name,
               std::string_view text)
{
    const RegistryValue value{kRegString, RegistryBytes(text.begin(), text.end())};
    // The access is tested first, so with Read the backend is never asked to write; a refused and
    // a failed write raise the same message.
    if (access != RegistryAccess::ReadWrite || !backend::WriteValue(root, key, name, value))
        throw ERegistryException(FormatText("Failed to set data for '%s'", std::string(name)));
}

// Read access only finds keys; creating one needs the right to write.
bool MakeKey(RegistryRoot root, const KeyPath &key, RegistryAccess access)
{
    return access == RegistryAccess::ReadWrite ? backend::CreateKey(root, key) : backend::KeyExists(root, key, access);
}

KeyPath Below(KeyPath path, std::string_view key)
{
    std::ranges::move(SplitKeyPath(key), std::back_inserter(path));
    return path;
}

}  // namespace

void TRegistry::SetRootKey(HKEY root)
{
    // The open path does not record its root, so keeping it would point it at a key of the same
    // name under the new root.
    CloseKey();
    root_ = root;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate)
{
    KeyPath path = Below(key.starts_with('\\') ? KeyPath{} : current_.value_or(KeyPath{}), key);
    const bool opened = canCreate ? MakeKey(root_, path, access_) : backend::KeyExists(root_, path, access_);
    if (opened)
        current_ = std::move(path);
    return opened;
}

std::string TRegistry::ReadString(std::string_view name) const
{
    return ReadText(root_, current_.value_or(KeyPath{}), name).value_or("");
}

void TRegistry::WriteString(std::string_view name, std::string_view value)
{
    WriteText(root_, current_.value_or(KeyPath{}), access_, name, value);
}

TRegIniFile::TRegIniFile(std::string_view fileName, RegistryAccess access)
    : access_(access), key_(SplitKeyPath(fileName))
{
    if (access_ == RegistryAccess::ReadWrite)
        backend::CreateKey(HKEY_CURRENT_USER, key_);
}

std::string TRegIniFile::ReadString(std::string_view section, std::string_view name,
                                    std::string_view defaultValue) const
{
    return ReadText(HKEY_CURRENT_USER, Below(key_, section), name).value_or(std::string(defaultValue));
}

std::int32_t TRegIniFile::ReadInteger(std::string_view section, std::string_view name, std::int32_t defaultValue) const
{
    const std::optional<std::string> text = ReadText(HKEY_CURRENT_USER, Below(key_, section), name);
    return text ? StrToIntDef(*text, defaultValue) : defaultValue;
}

void TRegIniFile::WriteString(std::string_view section, std::string_view name, std::string_view value)
{
    const KeyPath path = Below(key_, section);
    if (!MakeKey(HKEY_CURRENT_USER, path, access_))
        throw ERegistryException(FormatText("Failed to create key %s", std::string(section)));
    WriteText(HKEY_CURRENT_USER, path, access_, name, value);
}

void TRegIniFile::WriteInteger(std::string_view section, std::string_view name, std::int32_t value)
{
    // The number is stored as text, the form ReadInteger converts back.
    WriteString(section, name, IntToStr(value));
}

}  // namespace hoarvale::platform
