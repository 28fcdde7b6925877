#include "cli/printable.h"

#include <cstdint>
#include <cstdio>

#include "platform/base/paths.h"
#include "platform/base/utf8.h"

namespace hoarvale::cli {

namespace {

void AppendHex(std::string &out, unsigned char byte)
{
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    out += escaped;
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
            std::string_view rest = text.substr(i);
            const char32_t point = platform::TakeUtf8(rest);
            const std::size_t length = text.size() - i - rest.size();
            // A byte that starts no character is taken alone; U+0080 to U+009F are the C1 controls, which some
            // terminals obey.
            if (length == 1 || point < 0xA0) {
                AppendHex(out, c);
            } else if (MovesText(point)) {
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
