// nec2c's listing of a run rewritten as two other NEC-2 programs lay out the same run, for the tests of their
// reading: the NEC-2D of the common Windows front-end (its banner, CR LF line ends, theta in the pattern tables
// counted up from the horizon) and the original Fortran NEC-2 (its banner, spaced-dash headings, FREQUENCY=,
// numbers in Fortran's fixed formats: no zero before the point, negative E fields run into the one before).
#pragma once

#include <string>
#include <string_view>

namespace lobeview::testing {

std::string asNec2dOutput(std::string_view nec2cOutput);
std::string asFortranNec2Output(std::string_view nec2cOutput);

// Fortran's Fw.d: the value in w characters with d decimals, no zero before the point, asterisks when it does
// not fit.
std::string fortranFixed(double value, int width, int decimals);

}  // namespace lobeview::testing
