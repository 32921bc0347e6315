// The figures antenna builders compare, taken from one loaded cut: peak, half-power beamwidth, front-to-back,
// front-to-rear and the -3 dB elevation range.
#pragma once

#include <optional>
#include <string>

#include "plotfile/antenna_plot.h"

namespace lobeview {

// How a cut continues beyond its 0..180 degrees. The azimuth cut, and the elevation cut of a free-space plot, are
// mirrored about their 0-180 axis into a full circle, as the viewer draws them; the elevation cut over ground ends
// at both horizons.
enum class CutShape { mirrored, half };

// The two directions on either side of the peak where the gain has fallen by 3 dB, in degrees of the cut. On a
// mirrored cut lowDeg may be below 0 and highDeg above 180 (the lobe runs on into the mirrored half).
struct HalfPowerEdges {
  double lowDeg = 0.0;
  double highDeg = 0.0;
  double widthDeg() const { return highDeg - lowDeg; }
};

struct CutFigures {
  float peakDbi = 0.0f;
  float peakDbd = 0.0f;  // exactly as the annotation computes it
  int peakIndex = 1;     // 1..91
  double peakAngleDeg = 0.0;
  std::string peakLabel;
  std::optional<HalfPowerEdges> halfPower;  // empty: the gain does not fall by 3 dB within the cut
};

// The index of the cut's peak: the first entry that is exactly 0 dB relative, as a load leaves it. A cut that
// holds no such entry (one whose values all lay at or below -9999) has its first largest entry as the peak.
int peakIndexOf(const GainCut& gain);

// gain: relative to the peak (as loaded); peakDb: the peak in dBi; label: the cut's peak label.
CutFigures cutFigures(const GainCut& gain, float peakDb, const std::string& label, CutShape shape);

// The gain at 0 degrees minus the gain at 180 degrees.
double frontToBackDb(const GainCut& gain);

// The peak minus the largest gain more than 90 degrees away from the peak's direction, over the mirrored circle.
double frontToRearDb(const GainCut& gain, int peakIndex);

}  // namespace lobeview
