#pragma once

namespace hoarvale::number_text {

// The limits of a numeric field, as a new field has them.
struct FieldLimits {
    double min = -1000.0;
    double max = 1000.0;
};

// What a field holds after its number is written: the value held to max, then to min, then, unless decimals are
// allowed, made whole (MadeWhole). The limit is not applied again, so a fractional limit can be passed.
double HeldNumber(double value, FieldLimits limits, bool allowDecimal);

// The whole number a field makes of a value: 0.5 added, then rounded down, so whole numbers stay as they are and
// halves go up. Values beyond the 32-bit range are held at its ends and a NaN becomes 0.
double MadeWhole(double value);

}  // namespace hoarvale::number_text
