#pragma once

#include <optional>
#include <string_view>

// Small scanners shared by the readers of registry text files. Internal to the platform's core.
namespace hoarvale::platform {

// Without the spaces and tabs at both ends, or at the start only.
std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);

// The value of a hexadecimal digit in either case; none for any other character.
std::optional<unsigned> HexDigit(char c);

}  // namespace hoarvale::platform
