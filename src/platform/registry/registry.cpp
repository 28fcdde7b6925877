#include "platform/registry/registry.h"

#include <algorithm>

#include "platform/base/exceptions.h"
#include "platform/base/sysutils.h"
#include "platform/registry/registry_backend.h"

namespace hoarvale::platform {

namespace {

// The value's text, none when it does not exist; raises for a value that is not text. A value without data is empty
// text whatever its type.
std::optional<std::string> ReadText(RegistryRoot root, const KeyPath &key, std::string_view name)
{
    const std::optional<RegistryValue> value = backend::ReadValue(root, key, name);
    if (!value)
        return std::nullopt;
    std::optional<std::string> text = TextOfValue(*value);
    if (!text)
        throw ERegistryException(FormatText("Invalid data type for '%s'", std::string(name)));
    return text;
}

void WriteText(RegistryRoot root, const KeyPath &key, RegistryAccess access, std::string_view name,
               std::string_view text)
{
    const RegistryValue value{kRegString, RegistryBytes(text.begin(), text.end())};
    if (access != RegistryAccess::ReadWrite || !backend::WriteValue(root, key, name, value))
        throw ERegistryException(FormatText("Failed to set data for '%s'", std::string(name)));
}

// Read access only finds keys; creating one needs the right to write.
bool MakeKey(RegistryRoot root, const KeyPath &key, RegistryAccess access)
{
    if (access == RegistryAccess::ReadWrite)
        return backend::CreateKey(root, key);
    return backend::KeyExists(root, key, access);
}

}  // namespace

TRegistry::TRegistry(RegistryAccess access) : access_(access) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

void TRegistry::SetRootKey(HKEY root)
{
    CloseKey();
    root_ = root;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate)
{
    KeyPath path = key.starts_with('\\') ? KeyPath{} : OpenPath();
    std::ranges::move(SplitKeyPath(key), std::back_inserter(path));
    const bool opened = canCreate ? MakeKey(root_, path, access_) : backend::KeyExists(root_, path, access_);
    if (opened)
        current_ = std::move(path);
    return opened;
}

void TRegistry::CloseKey()
{
    current_.reset();
}

std::string TRegistry::ReadString(std::string_view name) const
{
    return ReadText(root_, OpenPath(), name).value_or("");
}

void TRegistry::WriteString(std::string_view name, std::string_view value)
{
    WriteText(root_, OpenPath(), access_, name, value);
}

TRegIniFile::TRegIniFile(std::string_view fileName, RegistryAccess access)
    : access_(access), fileName_(fileName), key_(SplitKeyPath(fileName))
{
    if (access_ == RegistryAccess::ReadWrite)
        backend::CreateKey(HKEY_CURRENT_USER, key_);
}

TRegIniFile::~TRegIniFile() = default;

std::string TRegIniFile::ReadString(std::string_view section, std::string_view name,
                                    std::string_view defaultValue) const
{
    return ReadText(HKEY_CURRENT_USER, SectionPath(section), name).value_or(std::string(defaultValue));
}

std::int32_t TRegIniFile::ReadInteger(std::string_view section, std::string_view name, std::int32_t defaultValue) const
{
    const std::optional<std::string> text = ReadText(HKEY_CURRENT_USER, SectionPath(section), name);
    return text ? StrToIntDef(*text, defaultValue) : defaultValue;
}

void TRegIniFile::WriteString(std::string_view section, std::string_view name, std::string_view value)
{
    const KeyPath path = SectionPath(section);
    if (!MakeKey(HKEY_CURRENT_USER, path, access_))
        throw ERegistryException(FormatText("Failed to create key %s", std::string(section)));
    WriteText(HKEY_CURRENT_USER, path, access_, name, value);
}

void TRegIniFile::WriteInteger(std::string_view section, std::string_view name, std::int32_t value)
{
    WriteString(section, name, IntToStr(value));
}

KeyPath TRegIniFile::SectionPath(std::string_view section) const
{
    KeyPath path = key_;
    std::ranges::move(SplitKeyPath(section), std::back_inserter(path));
    return path;
}

void SetRegistryFolderName(std::string_view name)
{
    backend::SetFolderName(name);
}

std::string RegistryStoreLocation(HKEY root)
{
    return backend::StoreLocation(root);
}

void ForgetRegistryReads()
{
    backend::ForgetReads();
}

std::optional<std::string> RegistryReadProblem(HKEY root)
{
    return backend::ReadProblem(root);
}

}  // namespace hoarvale::platform
