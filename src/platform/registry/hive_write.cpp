#include <algorithm>
#include <cstdio>

#include "platform/registry/hive_format.h"

namespace hoarvale::platform {

namespace {

constexpr std::size_t kHexLineWidth = 77;

void AppendQuoted(std::string &out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// The bytes in hexadecimal after the line's start, wrapped with a backslash before the line grows too long.
void AppendHex(std::string &out, std::string line, const RegistryBytes &data)
{
    for (std::size_t i = 0; i < data.size(); ++i) {
        char piece[4];
        std::snprintf(piece, sizeof piece, i + 1 < data.size() ? "%02x," : "%02x", data[i]);
        if (i > 0 && line.size() + std::string_view(piece).size() > kHexLineWidth) {
            out += line + "\\\n";
            line = "  ";
        }
        line += piece;
    }
    out += line + "\n";
}

void AppendValue(std::string &out, const HiveValue &entry)
{
    std::string line;
    if (entry.name.empty())
        line = "@";
    else
        AppendQuoted(line, entry.name);
    line += '=';
    const RegistryValue &value = *entry.value;
    // Text that fits between quotes on one line is written so.
    if (value.type == kRegString &&
        std::ranges::none_of(value.data, [](std::uint8_t b) { return b == 0 || b == '\n' || b == '\r'; })) {
        AppendQuoted(line, std::string(value.data.begin(), value.data.end()));
        out += line + '\n';
    } else if (value.type == kRegDword && value.data.size() == 4) {
        char number[9];
        std::snprintf(number, sizeof number, "%02x%02x%02x%02x", value.data[3], value.data[2], value.data[1],
                      value.data[0]);
        out += line + "dword:" + number + "\n";
    } else {
        char type[16] = "hex:";
        if (value.type != kRegBinary)
            std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
        AppendHex(out, line + type, value.data);
    }
}

}  // namespace

std::string FormatHive(const Hive &hive)
{
    std::string out = "REGEDIT4\n";
    for (const HiveKey &key : hive.Keys()) {
        out += "\n[" + key.path + "]\n";
        for (const HiveValue &value : key.values)
            AppendValue(out, value);
    }
    return out;
}

}  // namespace hoarvale::platform
