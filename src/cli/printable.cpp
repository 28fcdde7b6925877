#include "cli/printable.h"

#include <cstdint>
#include <cstdio>

#include "platform/base/paths.h"

namespace hoarvale::cli {

namespace {

void AppendHex(std::string &out, unsigned char byte)
{
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    out += escaped;
}

// The length of the valid UTF-8 sequence of two or more bytes at the start of text; 0 when there is none.
std::size_t SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points beyond U+10FFFF are not valid.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) || (lead == 0xF0 && byte(1) < 0x90) ||
        (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

// The code point of a valid sequence of two or more bytes.
char32_t CodePoint(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    char32_t point = lead & (sequence.size() == 2 ? 0x1F : sequence.size() == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < sequence.size(); ++i)
        point = (point << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return point;
}

// Characters that reorder or break the text around them on a terminal: the direction marks, embeddings, overrides
// and isolates, and the line and paragraph separators. A name holding one could make a line read as another.
bool MovesText(char32_t point)
{
    return point == 0x061C || point == 0x200E || point == 0x200F || (point >= 0x2028 && point <= 0x202E) ||
           (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            // Where it delimits paths it stays as it is, so every path printed names its file.
            out += platform::PathDelim == '\\' ? "\\" : "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendHex(out, c);
        } else if (c >= 0x80) {
            const std::size_t length = SequenceLength(text.substr(i));
            // U+0080 to U+009F are the C1 controls, which some terminals obey.
            if (length == 0 || (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
                AppendHex(out, c);
            } else if (MovesText(CodePoint(text.substr(i, length)))) {
                for (std::size_t j = 0; j < length; ++j)
                    AppendHex(out, static_cast<unsigned char>(text[i + j]));
                i += length;
                continue;
            } else {
                out += text.substr(i, length);
                i += length;
                continue;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

}  // namespace hoarvale::cli
