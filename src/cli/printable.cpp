#include <cstdint>
#include <cstdio>

#include "cli/commands.h"
#include "platform/base/paths.h"
#include "platform/base/utf8.h"

namespace hoarvale::cli {

namespace {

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
        std::string_view character = text.substr(i, 1);
        bool shown = c >= 0x20 && c != 0x7F;
        if (c >= 0x80) {
            std::string_view rest = text.substr(i);
            const char32_t point = platform::TakeUtf8(rest);
            character = text.substr(i, text.size() - i - rest.size());
            // A byte that starts no character is taken alone; U+0080 to U+009F are the C1 controls, which some
            // terminals obey.
            shown = character.size() > 1 && point >= 0xA0 && !MovesText(point);
        }
        i += character.size();
        if (c == '\\')
            // Where it delimits paths it stays as it is, so every path printed names its file.
            out += platform::PathDelim == '\\' ? "\\" : "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (shown)
            out += character;
        else
            for (const char byte : character) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(byte));
                out += escaped;
            }
    }
    return out;
}

}  // namespace hoarvale::cli
