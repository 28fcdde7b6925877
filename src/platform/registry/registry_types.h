#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The vocabulary shared by the registry classes and their backends, and where the stores are. Kept free of the names
// the Windows headers define as macros, so a backend can include those headers beside this one.
namespace hoarvale::platform {

// The two areas of the registry the program uses.
enum class RegistryRoot { CurrentUser, LocalMachine };

// What a key is opened for. Read never creates or changes anything.
enum class RegistryAccess { Read, ReadWrite };

// The registry's numeric value types.
using RegistryValueType = std::uint32_t;
inline constexpr RegistryValueType kRegString = 1;
inline constexpr RegistryValueType kRegExpandString = 2;
inline constexpr RegistryValueType kRegBinary = 3;
inline constexpr RegistryValueType kRegDword = 4;
inline constexpr RegistryValueType kRegMultiString = 7;

using RegistryBytes = std::vector<std::uint8_t>;

// The types whose data is text (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ), which the text formats may write as such.
bool IsTextType(RegistryValueType type);

// A value as the registry holds it: its type and its data bytes.
struct RegistryValue {
    RegistryValueType type = kRegString;
    RegistryBytes data;

    bool operator==(const RegistryValue &) const = default;
};

// The text of a value: empty for a value without data, whatever its type; else for REG_SZ or REG_EXPAND_SZ (the
// latter taken literally) its data up to the first NUL byte or to the end. None for any other type.
std::optional<std::string> TextOfValue(const RegistryValue &value);

// A key's path below its root, one name a component.
using KeyPath = std::vector<std::string>;

// The registry's own limits on keys: a key's name holds at most kMaxKeyNameLength characters, and a key lies at
// most kMaxKeyLevels levels below its root. They also bound what a text file of keys costs to read.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxKeyLevels = 512;

// Whether the name holds at most kMaxKeyNameLength characters, counted as the registry counts them, in UTF-16
// units; a byte that starts no UTF-8 character counts as one.
bool KeyNameFits(std::string_view name);

// The names between backslashes; empty names (from a leading, trailing or doubled backslash) are skipped.
KeyPath SplitKeyPath(std::string_view path);

// The names joined with single backslashes.
std::string JoinKeyPath(const KeyPath &path);

// Where the hive files are, on systems whose registry is kept in them: the folder of that name in the user's
// configuration folder holds HKEY_CURRENT_USER's (user.reg), the one in the first system configuration folder
// HKEY_LOCAL_MACHINE's (machine.reg). Until a program names it, both roots read as empty and nothing is written. The
// Windows registry needs no name; there it does nothing.
void SetRegistryFolderName(std::string_view name);

// Where the root's keys and values are kept, for messages: the hive file's path, or the root's name where the
// system's registry holds them.
std::string RegistryStoreLocation(RegistryRoot root);

// Lets go of what was kept of the stores already read, so a later read reads them again. A program that runs on
// once it has read its settings calls it, so that a large store costs memory only while it is read.
void ForgetRegistryReads();

// Why the root's store reads as empty although it exists (it cannot be read, or cannot be parsed), naming its file
// and, for a file that cannot be parsed, the line; none when it reads as it is or does not exist.
std::optional<std::string> RegistryReadProblem(RegistryRoot root);

}  // namespace hoarvale::platform
