#include "platform/registry/text_scan.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace hoarvale::platform {

namespace {

constexpr std::string_view kBlanks = " \t";

}  // namespace

std::optional<BracketLine> NextBracketLine(std::string_view text, std::size_t from)
{
    while (from < text.size()) {
        const auto *found = static_cast<const char *>(std::memchr(text.data() + from, '[', text.size() - from));
        if (found == nullptr)
            return std::nullopt;
        const auto bracket = static_cast<std::size_t>(found - text.data());
        std::size_t start = bracket;
        while (start > from && text[start - 1] != '\n')
            --start;
        if (text.substr(start, bracket - start).find_first_not_of(kBlanks) == std::string_view::npos) {
            std::size_t end = start > 0 ? start - 1 : 0;
            while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
                --end;
            return BracketLine{start, end > 0 && text[end - 1] == '\\'};
        }
        // Any later bracket on this line is not at its start either.
        from = std::min(text.find('\n', bracket), text.size() - 1) + 1;
    }
    return std::nullopt;
}

std::string_view TrimLeft(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text;
}

std::string_view Trim(std::string_view text)
{
    text = TrimLeft(text);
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

std::optional<std::uint32_t> TakeHex(std::string_view &text, std::size_t maxDigits)
{
    std::uint32_t number = 0;
    std::size_t count = 0;
    while (count < maxDigits && count < text.size()) {
        const auto digit = HexDigit(text[count]);
        if (!digit)
            break;
        number = number * 16 + *digit;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    text.remove_prefix(count);
    return number;
}

std::optional<RegistryValueType> TakeValueType(std::string_view &data, RegistryValueType plain)
{
    if (data.starts_with(':')) {
        data.remove_prefix(1);
        return plain;
    }
    if (!data.starts_with('('))
        return std::nullopt;
    data.remove_prefix(1);
    const auto type = TakeHex(data, 8);
    if (!type || !data.starts_with("):"))
        return std::nullopt;
    data.remove_prefix(2);
    return type;
}

std::optional<RegistryValue> DwordValue(std::string_view digits)
{
    const auto number = TakeHex(digits, 8);
    if (!number || !Trim(digits).empty())
        return std::nullopt;
    RegistryBytes bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(*number >> shift));
    return RegistryValue{kRegDword, std::move(bytes)};
}

std::optional<RegistryBytes> HexByteList(std::string_view text)
{
    RegistryBytes bytes;
    while (!Trim(text).empty()) {
        text = TrimLeft(text);
        const auto byte = TakeHex(text, 2);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        text = TrimLeft(text);
        if (text.starts_with(','))
            text.remove_prefix(1);
        else if (!text.empty())
            return std::nullopt;
    }
    return bytes;
}

char32_t TakeUtf8(std::string_view &text)
{
    struct Form {
        unsigned char mask, lead;
        std::size_t length;
        char32_t least;
    };
    constexpr Form kForms[] = {
        {0x80, 0x00, 1, 0}, {0xE0, 0xC0, 2, 0x80}, {0xF0, 0xE0, 3, 0x800}, {0xF8, 0xF0, 4, 0x10000}};
    const auto first = static_cast<unsigned char>(text[0]);
    const auto form = std::ranges::find_if(kForms, [&](const Form &f) { return (first & f.mask) == f.lead; });
    if (form == std::end(kForms) || text.size() < form->length) {
        text.remove_prefix(1);
        return kReplacement;
    }
    char32_t c = first & static_cast<unsigned char>(~form->mask);
    for (std::size_t i = 1; i < form->length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            text.remove_prefix(1);
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3Fu);
    }
    if (c < form->least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        text.remove_prefix(1);
        return kReplacement;
    }
    text.remove_prefix(form->length);
    return c;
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
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace hoarvale::platform
