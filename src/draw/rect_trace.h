// The rectangular trace of one cut.
#pragma once

#include "draw/pen_style.h"
#include "draw/plotter.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

// Precondition: the rectangular frame and window are in force.
void drawRectangularTrace(Plotter& p, const GainCut& gain, const PenPattern& pen = kPens[0]);

}  // namespace lobeview
