// The drawing steps of a composition. Each has a polar and a rectangular branch chosen by ViewState.polarPlot.
// Precondition of every step: the graphics mode is in force and the frame of the plot kind is selected.
#pragma once

#include "draw/pen_style.h"
#include "draw/plotter.h"
#include "draw/view_state.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

void drawGrid(Plotter& p, const ViewState& s);
// The pen is the solid one of a single antenna's plot unless given (the pens of a comparison, pen_style.h).
void drawAzimuthTrace(Plotter& p, const ViewState& s, const AntennaPlot& working, const PenPattern& pen = kPens[0]);
void drawElevationTrace(Plotter& p, const ViewState& s, const AntennaPlot& working, const PenPattern& pen = kPens[0]);
void drawScaleLabels(Plotter& p, const ViewState& s);
// May shorten working.headerLine2 where it does not fit (see annotation.h).
void drawAnnotation(Plotter& p, const ViewState& s, AntennaPlot& working);

}  // namespace lobeview
