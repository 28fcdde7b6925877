#pragma once

#include <string>
#include <string_view>

namespace hoarvale::number_text {

// The text form of a number: general format with up to 15 significant digits, so whole values up to 15 digits are
// plain digits, and fractions down to 0.00001 in magnitude are written in plain form; smaller ones and larger
// whole values take an exponent. Negative zero is "0". The "C" conventions hold whatever the user's locale: '.' as
// decimal point, no digit grouping.
std::string NumberToText(double value);

// The number of a text as the C library's strtod reads it in the "C" locale: leading white space skipped, the
// longest leading decimal numeral taken (sign, digits with at most one '.', exponent), 0 when there is none. A value
// too large for a double reads as an infinity and one too small as 0.
double TextToNumber(std::string_view text);

}  // namespace hoarvale::number_text
