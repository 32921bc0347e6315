// Antenna comparison and relative gain.
#pragma once

#include "control/viewer.h"

namespace lobeview {

void loadComparison(Viewer& v);
void storeWorkingPlot(Viewer& v, Antenna target);
void plotAfterLoad(Viewer& v);
void computeOffsets(Viewer& v);
void toggleRelativeGain(Viewer& v);
void showChangedAntenna(Viewer& v);

}  // namespace lobeview
