// The keys of the comparison of many designs: +, O, D and the bearing cursor (Left, Right, Home, End).
#pragma once

#include <string_view>

namespace lobeview {

struct Viewer;

// Carries out the key when it is one of these and applies now; false (nothing done) otherwise, so that the command
// loop answers it as any other key.
bool dispatchComparisonKey(Viewer& v, std::string_view key);
// Whether each applies now (the second help box lists them by these).
bool overlayApplies(const Viewer& v);
bool differenceApplies(const Viewer& v);
bool addApplies(const Viewer& v);
bool cursorShown(const Viewer& v);

}  // namespace lobeview
