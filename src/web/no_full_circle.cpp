// The page's module draws no full-circle cuts: the import module hands it plot files' text only, so no antenna of
// the page has a whole azimuth circle, and the drawing is left out for the 2 KB it would add to the first fetch.
#include "draw/full_circle_trace.h"

namespace lobeview {

void drawFullCircleAzimuthTrace(Plotter&, const ViewState&, std::span<const float>, const PenPattern&) {}
void drawFullCircleBearingLine(Plotter&) {}

}  // namespace lobeview
