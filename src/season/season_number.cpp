/*
 * Turns a double into a 32-bit integer without casting a value that does not fit, which C++ leaves
 * undefined.
 */
#include "season/season_number.h"

#include <cmath>
#include <limits>

namespace hoarvale::season {

std::int32_t SeasonInteger(double number)
{
    // NaN has to go first: it fails both comparisons below and would reach the cast.
    if (std::isnan(number))
        return 0;
    const double whole = std::trunc(number);
    if (whole <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (whole >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(whole);
}

}  // namespace hoarvale::season
