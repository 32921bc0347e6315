// The sweep chart (F): the figures of every antenna with a sweep against frequency, in small panels on the page,
// with a marker at the frequency shown.
#pragma once

#include <array>
#include <vector>

namespace lobeview {

struct Viewer;
struct ConvertedSweep;

// The figures of each frequency of a sweep, worked out once and kept with it: peak gain (dBi), front-to-back (dB),
// take-off angle (degrees above the horizon; NaN without an elevation cut) and SWR against 50 ohms (NaN where the
// impedance is not known).
enum SweepFigure { kPeakGain, kFrontToBack, kTakeOff, kStandingWaveRatio };
const std::vector<std::array<float, 4>>& sweepFigures(ConvertedSweep& sweep);

// Draws the chart on the page shown. Precondition: the antenna on display has a sweep.
void drawSweepChart(Viewer& v);

}  // namespace lobeview
