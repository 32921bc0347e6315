// Plot composition and the two display pages.
#pragma once

namespace lobeview {

struct Viewer;

void composePlot(Viewer& v);
void redrawPlots(Viewer& v);
// As redrawPlots, but the antenna on display stays on display: the other antenna's page is composed while hidden.
void redrawPlotsKeepingShown(Viewer& v);
// Composes the antenna not on display on its page while the shown page stays on the screen. Precondition:
// comparisonLoaded.
void composeHiddenPage(Viewer& v);
void redrawOtherPage(Viewer& v);
void switchAntennas(Viewer& v);

}  // namespace lobeview
