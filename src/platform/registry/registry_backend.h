#pragma once

#include <optional>
#include <string_view>

#include "platform/registry/registry_types.h"

// Where the registry's keys and values really live: the Windows registry there, text hive files elsewhere. Each
// call stands alone; failures come back as values, and the registry classes turn them into the platform's
// exceptions. Only TRegistry and the registry's own tests call it.
namespace hoarvale::platform::backend {

// True when the key exists and can be opened with that access. Creates nothing.
bool KeyExists(RegistryRoot root, const KeyPath &key, RegistryAccess access);

// The value, or none when the key or the value does not exist or cannot be read.
std::optional<RegistryValue> ReadValue(RegistryRoot root, const KeyPath &key, std::string_view name);

// Makes sure the key exists, creating it and any missing parent; false when it can be neither found nor made.
bool CreateKey(RegistryRoot root, const KeyPath &key);

// Sets the value of an existing key; false when the key is missing or the value cannot be stored.
bool WriteValue(RegistryRoot root, const KeyPath &key, std::string_view name, const RegistryValue &value);

}  // namespace hoarvale::platform::backend
