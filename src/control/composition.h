// Plot composition and the two display pages.
#pragma once

namespace lobeview {

struct Viewer;

void composePlot(Viewer& v);
void redrawPlots(Viewer& v);
void redrawOtherPage(Viewer& v);
void switchAntennas(Viewer& v);

}  // namespace lobeview
