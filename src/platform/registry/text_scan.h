#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry_types.h"

// Small scanners shared by the readers of registry text files: the hive format and Wine's registry file.
namespace hoarvale::platform {

// A line that starts with a bracket but for blanks, and whether the line before it ends in a backslash (blanks and
// carriage returns after it aside), so that it may go on in this one.
struct BracketLine {
    std::size_t start = 0;
    bool afterBackslash = false;
};

// The next such line from `from`, a place where a line starts, found without reading the lines between; none when
// there is no more.
std::optional<BracketLine> NextBracketLine(std::string_view text, std::size_t from);

// Without the spaces and tabs at both ends, or at the start only.
std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);

// Up to maxDigits hexadecimal digits from the front of text, which is then past them; none when there is not even one.
std::optional<std::uint32_t> TakeHex(std::string_view &text, std::size_t maxDigits);

// What follows "hex" (or another form's word) in a value's data: ":" for the form's plain type, or "(N):" for type N
// in one to eight hexadecimal digits. Data is then past the colon.
std::optional<RegistryValueType> TakeValueType(std::string_view &data, RegistryValueType plain);

// The data after "dword:": one to eight hexadecimal digits, blanks after them allowed.
std::optional<RegistryValue> DwordValue(std::string_view digits);

// Bytes of one or two hexadecimal digits separated by commas, blanks around each; a comma after the last byte is
// allowed, and blank text is no bytes.
std::optional<RegistryBytes> HexByteList(std::string_view text);

}  // namespace hoarvale::platform
