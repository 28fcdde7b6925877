// The field's parser must read every text as the C library's strtod does in the "C" locale, for the decimal forms
// it accepts, and the text form of any number it reads must read back as the same number to 15 digits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "number_text/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    namespace number_text = hoarvale::number_text;
    const std::string text(reinterpret_cast<const char *>(data), size);
    const double number = number_text::TextToNumber(text);

    // strtod also reads hexadecimal, infinity and NaN forms, which the field does not; those texts are left out.
    const bool decimalOnly = text.find_first_of("xXiInN") == std::string::npos && text.find('\0') == std::string::npos;
    if (decimalOnly) {
        const double expected = std::strtod(text.c_str(), nullptr);
        if (!(number == expected || (std::isnan(number) && std::isnan(expected))))
            std::abort();
    }

    if (std::isfinite(number)) {
        const double back = number_text::TextToNumber(number_text::NumberToText(number));
        if (std::fabs(back - number) > std::fabs(number) * 1e-14)
            std::abort();
    }
    return 0;
}
