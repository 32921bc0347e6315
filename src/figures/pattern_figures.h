// The figures antenna builders compare, taken from one loaded cut: peak, half-power beamwidth, front-to-back,
// front-to-rear and the -3 dB elevation range; and the match of the feed point. The report's rows and the viewer's
// sweep chart both take them from here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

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

// The peak minus the largest gain more than 90 degrees away from the peak's direction, over the mirrored circle:
// the worst case over the rear half.
double frontToRearDb(const GainCut& gain, int peakIndex);

// The figures of a whole azimuth circle, for a source whose two halves differ: angles counter-clockwise from
// forward as seen from above (0..358), the peak's label "Forward" at 0; the beamwidth's edges may lie either side
// of the 0/360 seam (lowDeg below 0). The gains are taken against the peak and floored as a loaded cut's are.
struct WholeCircleFigures {
  CutFigures cut;  // peakIndex: 1 + the peak's sample
  double frontToBackDb = 0.0;
  double frontToRearDb = 0.0;
};
// Precondition: circleDbi holds 180 gains in dBi, 2 degrees apart from forward.
WholeCircleFigures wholeCircleFigures(std::span<const float> circleDbi);

// A cut at the sampling of its source: gain i (dBi) at startDeg + i * stepDeg. A circle's samples go all the way
// round (size * stepDeg is 360); any other cut ends at its first and last sample (over ground: the horizons).
struct SampledCut {
  double startDeg = 0.0;
  double stepDeg = 2.0;
  bool circle = false;
  std::vector<double> gainDbi;
};

// The figures that hold whatever the sampling: each is interpolated between samples, in dB, by the parabola
// through three neighbouring samples, which a beam's main lobe follows closely (exactly for a Gaussian beam).
struct SampledFigures {
  double peakDbi = 0.0;  // the largest sample
  double peakDeg = 0.0;  // where it lies
  std::optional<HalfPowerEdges> halfPower;
  // The largest lobe outside the main lobe, in dB below the peak; the main lobe runs from the peak past the -3 dB
  // point either side to the first sample beyond which the gain rises again. Empty: the cut has no other lobe, or
  // never falls 3 dB below its peak (an omnidirectional cut's ripple is no lobe).
  std::optional<double> sideLobeDb;
};

// Precondition: cut.gainDbi holds at least 3 samples; a circle's step divides 360.
SampledFigures sampledFigures(const SampledCut& cut);

// The gain at deg (in the cut's angles), interpolated by the parabola through the three samples nearest it; empty
// when deg lies beyond a cut that is not a circle.
std::optional<double> gainAtDeg(const SampledCut& cut, double deg);

// A plot file's cut (91 gains relative to peakDb) as a sampled cut: mirrored into the full circle, or as it is.
SampledCut sampledCutOf(const GainCut& gain, float peakDb, CutShape shape);

// The distance in metres between two antennas stacked in the plane whose -3 dB beamwidth is beamwidthDeg, so that
// each one's main lobe fills the other's: D = lambda / (2 sin(B / 2)) (DL6WU). Empty for a beamwidth of 180 or more.
std::optional<double> stackingDistanceM(double beamwidthDeg, double frequencyMHz);

// The standing-wave ratio of a load R + jX against a line of z0Ohms; empty where the load reflects everything
// (R <= 0) or z0Ohms is not positive.
std::optional<double> standingWaveRatio(double resistanceOhms, double reactanceOhms, double z0Ohms);

}  // namespace lobeview
