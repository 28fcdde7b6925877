#pragma once

#include <cstdint>

namespace hoarvale::season {

// A season's integer from a field's number: truncated toward zero. Values beyond the 32-bit range are held at
// its ends and a NaN counts as 0, so no input can make the conversion undefined.
std::int32_t SeasonInteger(double number);

}  // namespace hoarvale::season
