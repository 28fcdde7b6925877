#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Small scanners shared by the readers of registry text files. Internal to the platform's core.
namespace hoarvale::platform {

// Without the spaces and tabs at both ends, or at the start only.
std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);

// The value of a hexadecimal digit in either case; none for any other character.
std::optional<unsigned> HexDigit(char c);

// One character appended as UTF-8.
void AppendUtf8(std::string &out, char32_t c);

// UTF-16LE bytes as UTF-8; an odd last byte is dropped and an unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace hoarvale::platform
