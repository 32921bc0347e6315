// Frequency sweeps: every frequency of a source that holds several (nec2c output with an FR card), kept with the
// antenna it was loaded as, and PgDn/PgUp stepping through them in the view shown.
#pragma once

#include <vector>

#include "plotfile/antenna_plot.h"

namespace lobeview {

struct Viewer;

// The frequencies of one antenna's source, each as it loads; empty for a source of one frequency.
struct AntennaSweep {
  std::vector<double> frequenciesMHz;
  std::vector<AntennaPlot> plots;
  int shown = 0;  // the frequency the antenna's record holds
};

// After a load stored as antenna target: the sweep of the file just converted, or none.
// Precondition: 0 <= target < 8.
void keepLoadedSweep(Viewer& v, int target);
// Whether the antenna on display steps through frequencies.
bool shownAntennaHasSweep(const Viewer& v);
// PgDn (+1) and PgUp (-1): the next or previous frequency of the antenna on display, and every other antenna with a
// sweep at its frequency nearest that one, redrawn in the view shown. Nothing at either end of the sweep.
// Precondition: shownAntennaHasSweep(v).
void stepFrequency(Viewer& v, int step);

}  // namespace lobeview
