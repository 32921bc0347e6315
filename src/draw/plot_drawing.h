// The drawing steps of a composition. Each has a polar and a rectangular branch chosen by ViewState.polarPlot.
#pragma once

namespace lobeview {

struct Viewer;

void drawGrid(Viewer& v);
void drawAzimuthTrace(Viewer& v);
void drawElevationTrace(Viewer& v);
void drawScaleLabels(Viewer& v);
void drawAnnotation(Viewer& v);

// Polar pieces, exposed for tests.
void drawPolarRing(Viewer& v, float radius);
void drawPolarSpokes(Viewer& v);

}  // namespace lobeview
