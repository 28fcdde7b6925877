#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// UTF-8 as every reader of text files and every printer of names takes it apart.
namespace hoarvale::platform {

// What stands for a character that cannot be read.
inline constexpr char32_t kReplacement = 0xFFFD;

// One UTF-8 character from the front of text, which must not be empty; a byte that starts no valid character
// (overlong forms, surrogates and code points beyond U+10FFFF included) stands for U+FFFD and is the only one taken.
char32_t TakeUtf8(std::string_view &text);

// One character appended as UTF-8.
void AppendUtf8(std::string &out, char32_t c);

// UTF-16LE bytes as UTF-8; an odd last byte is dropped and an unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace hoarvale::platform
