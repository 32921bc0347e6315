// The drawing steps of a composition, each choosing its polar or rectangular branch by the plot kind in force.
//
// A composition calls them in a fixed order on a cleared page with the world window set: grid, one trace, scale
// labels, annotation. The labels come after the trace so that their cells blank the dots beneath them, and the
// annotation comes last for the same reason.
#include "draw/plot_drawing.h"

#include "draw/annotation.h"
#include "draw/draw_cache.h"
#include "draw/polar_grid.h"
#include "draw/polar_trace.h"
#include "draw/rect_grid.h"
#include "draw/rect_trace.h"

namespace lobeview {

// The grid does not depend on the antenna: a polar grid is drawn once per key and replayed after that
// (draw_cache.cpp). The rectangular grid's dots stand in rows and columns and its axes are straight, and drawing it
// costs what lighting its recorded bytes would (some 13,000 instructions against 11,000), so it is drawn every time
// but for the built-in one, and the first composition at a new cutoff does not pay for a recording.
void drawGrid(Plotter& p, const ViewState& s) {
  if (s.polarPlot != kFalse) {
    drawGridThroughCache(p, s, drawPolarGrid, true);
  } else {
    drawGridThroughCache(p, s, drawRectangularGrid, false);
  }
}

void drawAzimuthTrace(Plotter& p, const ViewState& s, const AntennaPlot& working, const PenPattern& pen) {
  if (s.polarPlot != kFalse) {
    drawPolarAzimuthTrace(p, s, working, pen);
  } else {
    drawRectangularTrace(p, working.azimuthGain, pen);
  }
}

void drawElevationTrace(Plotter& p, const ViewState& s, const AntennaPlot& working, const PenPattern& pen) {
  if (s.polarPlot != kFalse) {
    drawPolarElevationTrace(p, s, working, pen);
  } else {
    drawRectangularTrace(p, working.elevationGain, pen);
  }
}

void drawScaleLabels(Plotter& p, const ViewState& s) {
  if (s.polarPlot != kFalse) {
    drawPolarScaleLabels(p, s);
  } else {
    drawRectangularScaleLabels(p, s);
  }
}

void drawAnnotation(Plotter& p, const ViewState& s, AntennaPlot& working) {
  if (s.polarPlot != kFalse) {
    drawPolarAnnotation(p, s, working);
  } else {
    drawRectangularAnnotation(p, s, working);
  }
}

}  // namespace lobeview
