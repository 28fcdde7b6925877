/*
 * Trims blanks, reads hexadecimal digits and turns UTF-16LE bytes into UTF-8. The trimming
 * functions return views into the caller's text, which must outlive them; Utf16LeToUtf8 decodes
 * one character at a time and passes it to AppendUtf8.
 */
#include "internal/text_scan.h"

#include <algorithm>

namespace hoarvale::platform {

namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

std::string_view TrimLeft(std::string_view text)
{
    // For empty or all-blank text the search gives npos, which min cuts down to the size, so the
    // result is empty.
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text;
}

std::string_view Trim(std::string_view text)
{
    text = TrimLeft(text);
    // When nothing is left, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

std::optional<unsigned> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16LeToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) { return static_cast<char32_t>(bytes[i] | bytes[i + 1] << 8); };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step then skips the low half, already used here.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace hoarvale::platform
