/*
 * Compares and finds names without regard to ASCII letter case, finds the running executable's
 * path, and turns integers into text and back. The comparisons fold one byte at a time through
 * LowerCaseChar, so they need no lowered copies. StrToIntDef relies on ParseInteger, which settles
 * spaces, prefix and sign before ParseDigits reads the bare digits; a failure in either comes back
 * as nullopt and ends as the caller's default.
 */
#include "platform/base/sysutils.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace hoarvale::platform {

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

namespace {

std::optional<unsigned> DigitValue(char c, unsigned base)
{
    const std::optional<unsigned> value = HexDigit(c);
    // HexDigit accepts letters whatever the base, so this check is what refuses 'a' in decimal
    // text: 10 >= 10.
    if (!value || *value >= base)
        return std::nullopt;
    return value;
}

// One or more digits filling the whole text, as long as their value stays within the limit.
std::optional<std::uint64_t> ParseDigits(std::string_view digits, unsigned base, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const std::optional<unsigned> digit = DigitValue(c, base);
        if (!digit)
            return std::nullopt;
        value = value * base + *digit;
        // Checking after every digit keeps value within the limit before the next multiplication,
        // so 64 bits cannot overflow: even 0xFFFFFFFF * 16 + 15 fits.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);

    std::size_t prefix = 0;
    // The search for a non-space has left at least one character, so front() is valid here.
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X')
        prefix = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        prefix = 2;
    if (prefix > 0) {
        const auto bits = ParseDigits(text.substr(prefix), 16, 0xFFFFFFFFu);
        if (!bits)
            return std::nullopt;
        // The 32 bits are kept as they are, so "$FFFFFFFF" gives -1 rather than failing as too
        // large.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
    }

    const bool negative = text.front() == '-';
    if (negative || text.front() == '+')
        text.remove_prefix(1);
    // The negative side reaches one further: "-2147483648" parses, "2147483648" does not.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const auto magnitude = ParseDigits(text, 10, limit);
    if (!magnitude)
        return std::nullopt;
    // Negation happens in 64 bits because a magnitude of 2147483648 does not fit a positive 32-bit
    // integer.
    const auto value = static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), LowerCaseChar);
    return lower;
}

bool SameText(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return LowerCaseChar(x) == LowerCaseChar(y); });
}

bool LessText(std::string_view a, std::string_view b)
{
    return std::ranges::lexicographical_compare(a, b, [](char x, char y) {
        // Compared as unsigned, bytes from 0x80 up sort after ASCII even where char is signed.
        return static_cast<unsigned char>(LowerCaseChar(x)) < static_cast<unsigned char>(LowerCaseChar(y));
    });
}

std::optional<std::string> FindNameInAnyCase(const std::vector<std::string> &names, std::string_view name)
{
    const std::string *found = nullptr;
    for (const std::string &candidate : names) {
        // An exact match wins at once, even over a case variant met earlier in the list.
        if (candidate == name)
            return candidate;
        if (SameText(candidate, name) && (found == nullptr || candidate < *found))
            found = &candidate;
    }
    if (found == nullptr)
        return std::nullopt;
    return *found;
}

std::string ModuleFileName()
{
#ifdef _WIN32
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that does not fit is cut off and reported with the full buffer size, so only a
        // smaller length proves it complete; otherwise the buffer doubles and the call is
        // repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
#else
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
#endif
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue)
{
    // A "0x" prefix reads like the '$' it stands for, but only when something follows it.
    std::string spelled(text);
    if (spelled.size() > 2 && spelled[0] == '0' && (spelled[1] == 'x' || spelled[1] == 'X'))
        spelled.replace(0, 2, "$");
    return ParseInteger(spelled).value_or(defaultValue);
}

}  // namespace hoarvale::platform
