// The title and gain annotation written beside every plot.
#pragma once

#include "draw/plotter.h"
#include "draw/view_state.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

// Both shorten working.headerLine2 in place where it does not fit its corner or line; every composition refills the
// working record, so the stored antenna keeps its full line.
void drawPolarAnnotation(Plotter& p, const ViewState& s, AntennaPlot& working);
void drawRectangularAnnotation(Plotter& p, const ViewState& s, AntennaPlot& working);

}  // namespace lobeview
