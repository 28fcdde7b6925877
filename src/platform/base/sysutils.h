#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hoarvale::platform {

// An ASCII letter in lower case; every other byte as it is. File names, registry names and the title fold their
// letter case so, whatever the locale: a locale's own rules would fold the bytes of UTF-8 names apart.
constexpr char LowerCaseChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of a hexadecimal digit in either case; none for any other character.
std::optional<unsigned> HexDigit(char c);

// The text with its ASCII letters in lower case (see LowerCaseChar).
std::string LowerCase(std::string_view text);

// Whether two texts are the same but for the letter case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);

// Whether a comes before b when letter case is left out (see LowerCaseChar).
bool LessText(std::string_view a, std::string_view b);

// A name found in any letter case among names, as file names are found: the name's own spelling when it is there,
// else the first in byte order of those that differ from it only in letter case; none when neither is there.
std::optional<std::string> FindNameInAnyCase(const std::vector<std::string> &names, std::string_view name);

// The running executable's full path, links resolved; empty when the system does not tell.
std::string ModuleFileName();

// Decimal digits with '-' before a negative number and no grouping.
std::string IntToStr(std::int64_t value);

// The 32-bit integer a text spells, or the default when it spells none. Accepted: leading spaces, then either an
// optional sign and decimal digits within the 32-bit range, or '$', 'x', 'X', "0x" or "0X" and hexadecimal digits
// taken as the bits of a 32-bit integer; nothing may follow the digits.
std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue);

}  // namespace hoarvale::platform
