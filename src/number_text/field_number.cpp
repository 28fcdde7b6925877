/*
 * Clamps a field's number to its limits and rounds it to a whole number within 32 bits; a NaN
 * passes both limit tests and becomes 0 only in the rounding.
 */
#include "number_text/field_number.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace hoarvale::number_text {

double HeldNumber(double value, FieldLimits limits, bool allowDecimal)
{
    if (value > limits.max)
        value = limits.max;
    if (value < limits.min)
        value = limits.min;
    // With a max of 10.5, a value of 20 is held to 10.5 and then made 11.
    return allowDecimal ? value : MadeWhole(value);
}

double MadeWhole(double value)
{
    // 2.5 gives 3, and -2.5 gives -2.
    const double raised = std::floor(value + 0.5);
    if (std::isnan(raised))
        return 0.0;
    if (raised >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (raised <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return raised;
}

}  // namespace hoarvale::number_text
