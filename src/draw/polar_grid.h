// The polar grid (rings, spokes and ticks, the horizon of a half plot) and its ring labels.
#pragma once

#include "draw/plotter.h"
#include "draw/view_state.h"

namespace lobeview {

// Precondition: the polar frame and the window of ViewState.sweepDegrees (360 or 180) are in force.
void drawPolarGrid(Plotter& p, const ViewState& s);
void drawPolarScaleLabels(Plotter& p, const ViewState& s);

// The pieces of the grid. Precondition of drawPolarRing: radius > 0.
void drawPolarRing(Plotter& p, const ViewState& s, float radius);
void drawPolarSpokes(Plotter& p, const ViewState& s);

}  // namespace lobeview
