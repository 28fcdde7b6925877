#include "number_text/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace hoarvale::number_text {

namespace {

constexpr int SignificantDigits = 15;
// Fractions down to 0.00001 are written in plain form; only smaller ones take an exponent.
constexpr int SmallestPlainExponent = -5;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// White space as the "C" locale classifies it.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t SkipDigits(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// The power of ten of a numeral's leading digit, for one that does not fit a double: positive means too large.
long long DecimalMagnitude(std::string_view mantissa, std::string_view exponent)
{
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t lead = mantissa.find_first_of("123456789");
    long long magnitude =
        lead < point ? static_cast<long long>(point - lead) - 1 : -static_cast<long long>(lead - point);
    long long power = 0;
    const bool negative = !exponent.empty() && exponent.front() == '-';
    for (const char c : exponent) {
        // Far beyond any double's range the exact figure no longer matters.
        if (IsDigit(c) && power < 1'000'000)
            power = power * 10 + (c - '0');
    }
    return magnitude + (negative ? -power : power);
}

}  // namespace

std::string NumberToText(double value)
{
    // Negative zero is written as 0.
    if (value == 0.0)
        return "0";
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general,
                                      SignificantDigits);
    const std::string general(buffer.data(), result.ptr);
    // The general form already rounded to 15 digits and dropped trailing zeros; a small fraction only moves its
    // digits behind the leading zeros that its exponent stands for.
    const std::size_t e = general.find('e');
    if (e == std::string::npos || general[e + 1] != '-')
        return general;
    int exponent = 0;
    std::from_chars(general.data() + e + 1, general.data() + general.size(), exponent);
    if (exponent < SmallestPlainExponent)
        return general;
    const bool negative = general.front() == '-';
    std::string digits;
    for (const char c : std::string_view(general).substr(0, e)) {
        if (IsDigit(c))
            digits += c;
    }
    return (negative ? "-0." : "0.") + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

double TextToNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t mantissaStart = at;
    at = SkipDigits(text, at);
    std::size_t digits = at - mantissaStart;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = at + 1;
        at = SkipDigits(text, fraction);
        digits += at - fraction;
    }
    if (digits == 0)
        return 0.0;
    const std::string_view mantissa = text.substr(mantissaStart, at - mantissaStart);
    std::string_view exponent;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t power = at + 1;
        if (power < text.size() && (text[power] == '+' || text[power] == '-'))
            ++power;
        const std::size_t end = SkipDigits(text, power);
        // An 'e' without digits after it is not part of the numeral.
        if (end > power) {
            exponent = text.substr(at + 1, end - at - 1);
            at = end;
        }
    }
    const std::string_view numeral = text.substr(mantissaStart, at - mantissaStart);
    double value = 0.0;
    const auto result = std::from_chars(numeral.data(), numeral.data() + numeral.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = DecimalMagnitude(mantissa, exponent) > 0 ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

}  // namespace hoarvale::number_text
