// The rectangular grid and its labels.
#pragma once

#include "draw/plotter.h"
#include "draw/view_state.h"

namespace lobeview {

// Precondition: the rectangular frame and window of ViewState.cutoffDb are in force.
void drawRectangularGrid(Plotter& p, const ViewState& s);
void drawRectangularScaleLabels(Plotter& p, const ViewState& s);
// The angle figures of row 23 and the cut's name before them (part of drawRectangularScaleLabels; the difference
// plot has the same angle axis).
void drawRectangularAngleLabels(Plotter& p, const ViewState& s);

}  // namespace lobeview
