// Figures as decimal text: rounded to two decimals from the exact binary value.
#pragma once

#include <string>

namespace lobeview {

// value rounded to two decimals, a half away from zero, from its exact binary value (the way the viewer rounds
// the numbers it shows); no "-0.00"; "inf", "-inf" and "nan" for the others.
std::string twoDecimals(double value);
// twoDecimals(value) appended to text (no string of its own).
void appendTwoDecimals(std::string& text, double value);

// The same rounding worked out on the C library's full decimal expansion of value: slow, and the reference the
// fast one is held against.
std::string twoDecimalsByExpansion(double value);

}  // namespace lobeview
