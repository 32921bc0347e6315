// Polar traces of the working record's cuts.
#pragma once

#include "draw/pen_style.h"
#include "draw/plotter.h"
#include "draw/view_state.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

// Precondition: the polar frame and the window of ViewState.sweepDegrees are in force.
void drawPolarAzimuthTrace(Plotter& p, const ViewState& s, const AntennaPlot& working,
                           const PenPattern& pen = kPens[0]);
void drawPolarElevationTrace(Plotter& p, const ViewState& s, const AntennaPlot& working,
                             const PenPattern& pen = kPens[0]);

}  // namespace lobeview
