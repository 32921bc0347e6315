// Antenna comparison and relative gain.
#pragma once

#include "control/viewer.h"

namespace lobeview {

void loadComparison(Viewer& v);
// loadComparison's steps before the file prompt (the other page shown and cleared, "Comparison plot") and after it
// (the loaded file stored and plotted).
void beginComparison(Viewer& v);
void finishComparison(Viewer& v);
// Precondition: 0 <= target < 8, and target <= the number of antennas stored.
void storeWorkingPlot(Viewer& v, int target);
// The window's title names the file of the antenna on display.
void nameShownAntenna(Viewer& v);
void plotAfterLoad(Viewer& v);
void computeOffsets(Viewer& v);
void toggleRelativeGain(Viewer& v);
void showChangedAntenna(Viewer& v);

}  // namespace lobeview
