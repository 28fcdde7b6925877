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

// Text that fits between quotes on one line.
bool IsPlainText(const RegistryBytes &data)
{
    return std::ranges::none_of(data, [](std::uint8_t b) { return b == 0 || b == '\n' || b == '\r'; });
}

void AppendHex(std::string &out, std::string line, const RegistryBytes &data)
{
    bool lineHasBytes = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        char piece[4];
        std::snprintf(piece, sizeof piece, "%02x", data[i]);
        std::string next = piece;
        if (i + 1 < data.size())
            next += ',';
        if (lineHasBytes && line.size() + next.size() > kHexLineWidth) {
            out += line + "\\\n";
            line = "  ";
        }
        line += next;
        lineHasBytes = true;
    }
    out += line + "\n";
}

void AppendValue(std::string &out, const HiveValue &entry)
{
    std::string name;
    if (entry.name.empty())
        name = "@";
    else
        AppendQuoted(name, entry.name);
    name += '=';

    const RegistryValue &value = entry.value;
    if (value.type == kRegString && IsPlainText(value.data)) {
        out += name;
        AppendQuoted(out, std::string(value.data.begin(), value.data.end()));
        out += '\n';
    } else if (value.type == kRegDword && value.data.size() == 4) {
        char number[9];
        std::snprintf(number, sizeof number, "%02x%02x%02x%02x", value.data[3], value.data[2], value.data[1],
                      value.data[0]);
        out += name + "dword:" + number + "\n";
    } else if (value.type == kRegBinary) {
        AppendHex(out, name + "hex:", value.data);
    } else {
        char type[16];
        std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
        AppendHex(out, name + type, value.data);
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
