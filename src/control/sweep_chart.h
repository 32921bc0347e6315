// The sweep chart (F): the figures of every antenna with a sweep against frequency, in small panels on the page,
// each antenna in its overlay pen, with a legend and a marker at the frequency shown.
#pragma once

#include <array>
#include <vector>

#include "plotfile/plot_file_name.h"

namespace lobeview {

struct Viewer;

// The figures of each frequency of a sweep, worked out once and kept with it: peak gain (dBi), front-to-back and
// front-to-rear (dB), the -3 dB beamwidth of the azimuth cut (degrees; NaN where the gain does not fall 3 dB either
// side of the peak), the take-off angle (degrees above the horizon; NaN without an elevation cut), and the SWR
// against z0Ohms, the resistance and the reactance of the feed point (ohms; NaN where the impedance is not known).
enum SweepFigure {
  kPeakGain,
  kFrontToBack,
  kFrontToRear,
  kBeamwidth,
  kTakeOff,
  kStandingWaveRatio,
  kResistance,
  kReactance
};
using SweepFigures = std::array<float, ConvertedSweep::kSweepFigureCount>;
// Precondition: z0Ohms > 0 and the same for every call on one sweep (the figures are kept).
const std::vector<SweepFigures>& sweepFigures(ConvertedSweep& sweep, double z0Ohms = 50.0);

// Draws the chart on the page shown, which then no longer holds its antenna's plot. Precondition: the antenna on
// display has a sweep.
void drawSweepChart(Viewer& v);

}  // namespace lobeview
