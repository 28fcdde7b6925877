#include "platform/registry/text_scan.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/base/sysutils.h"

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
    // For blank text find_last_not_of gives npos, and adding 1 wraps to 0, which leaves an empty
    // view.
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

// Text stays untouched when there is no digit. More than eight digits would overflow the 32-bit
// number, so maxDigits must not exceed 8.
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

// With (2):41,00 the result is 2 and data becomes 41,00. On failure data may already be past the
// parenthesis and digits, so it cannot be scanned again from its start.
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
    // A ninth digit stays in digits and fails the blank test, so an overlong number is refused
    // rather than cut.
    const auto number = TakeHex(digits, 8);
    if (!number || !Trim(digits).empty())
        return std::nullopt;
    RegistryBytes bytes;
    // Lowest byte first: 12345678 is stored as 78 56 34 12.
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
        // Bytes need a comma between them: 123 fails because 3 follows the byte 12. A doubled
        // comma fails in the next round, where TakeHex finds no digit.
        if (text.starts_with(','))
            text.remove_prefix(1);
        else if (!text.empty())
            return std::nullopt;
    }
    return bytes;
}

}  // namespace hoarvale::platform
