// The drawing steps of a composition, each choosing its polar or rectangular branch by the plot kind in force.
//
// A composition calls them in a fixed order on a cleared page with the world window set: grid, one trace, scale
// labels, annotation. The labels come after the trace so that their cells blank the dots beneath them, and the
// annotation comes last for the same reason.
#include "draw/plot_drawing.h"

#include "control/viewer.h"
#include "draw/draw_branches.h"
#include "draw/draw_cache.h"

namespace lobeview {

// The grid does not depend on the antenna: it is drawn once per key and replayed after that (draw_cache.cpp).
void drawGrid(Viewer& v) {
  drawGridThroughCache(v, v.view.polarPlot != kFalse ? drawPolarGrid : drawRectangularGrid);
}

void drawAzimuthTrace(Viewer& v) {
  if (v.view.polarPlot != kFalse) {
    drawPolarAzimuthTrace(v);
  } else {
    drawRectangularTrace(v, false);
  }
}

void drawElevationTrace(Viewer& v) {
  if (v.view.polarPlot != kFalse) {
    drawPolarElevationTrace(v);
  } else {
    drawRectangularTrace(v, true);
  }
}

void drawScaleLabels(Viewer& v) {
  if (v.view.polarPlot != kFalse) {
    drawPolarScaleLabels(v);
  } else {
    drawRectangularScaleLabels(v);
  }
}

void drawAnnotation(Viewer& v) {
  if (v.view.polarPlot != kFalse) {
    drawPolarAnnotation(v);
  } else {
    drawRectangularAnnotation(v);
  }
}

}  // namespace lobeview
