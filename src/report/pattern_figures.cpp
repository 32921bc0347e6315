// Pattern figures from one loaded cut.
//
// A cut holds 91 gains, 2 degrees apart, relative to its peak. The azimuth pattern is taken as symmetric, so the
// full circle is the cut and its mirror image: sample k of the circle (at 2k degrees, any integer k) is the cut's
// sample at the same angle folded into 0..180. The half-power points are looked for by walking out from the peak,
// sample by sample, until the gain is 3 dB or more below the peak, and placed between the last two samples by linear
// interpolation in dB.
#include "report/pattern_figures.h"

#include <algorithm>
#include <cstdlib>

namespace lobeview {

namespace {

constexpr double kHalfPowerDb = 3.0;
constexpr int kStepDeg = 2;
constexpr int kCircleSamples = 360 / kStepDeg;  // 180
constexpr int kLastSample = kCutPoints - 1;     // 90, at 180 degrees

// The gain at sample k of the mirrored circle.
float circleGain(const GainCut& gain, int k) {
  // The walks stay within one turn either side of the cut, where a wrap is one addition or subtraction.
  int a = k < 0 ? k + kCircleSamples : k >= kCircleSamples ? k - kCircleSamples : k;  // 0..179, at 2a degrees
  if (a < 0 || a >= kCircleSamples) a = ((k % kCircleSamples) + kCircleSamples) % kCircleSamples;
  return gain[a <= kLastSample ? a + 1 : kCircleSamples - a + 1];
}

// Walks from sample peak in direction step (+1 or -1) for at most limit samples; the angle in degrees where the
// gain first reaches threshold, or nothing.
std::optional<double> halfPowerPoint(const GainCut& gain, int peak, int step, int limit, double threshold) {
  double previous = circleGain(gain, peak);
  for (int s = 1; s <= limit; ++s) {
    const int before = peak + (s - 1) * step;
    const double current = circleGain(gain, before + step);
    if (current <= threshold) {
      // previous lies above the threshold (the walk did not stop there), so the slope is not zero.
      const double fraction = (previous - threshold) / (previous - current);
      return double(before * kStepDeg) + double(step) * fraction * kStepDeg;
    }
    previous = current;
  }
  return std::nullopt;
}

}  // namespace

int peakIndexOf(const GainCut& gain) {
  for (int i = 1; i <= kCutPoints; ++i)
    if (gain[i] == 0.0f) return i;
  return static_cast<int>(std::max_element(gain.begin() + 1, gain.end()) - gain.begin());
}

CutFigures cutFigures(const GainCut& gain, float peakDb, const std::string& label, CutShape shape) {
  CutFigures figures;
  figures.peakDbi = peakDb;
  figures.peakDbd = static_cast<float>(double(peakDb) + double(kDbiToDbd));
  figures.peakIndex = peakIndexOf(gain);
  figures.peakLabel = label;
  const int peak = figures.peakIndex - 1;
  figures.peakAngleDeg = peak * kStepDeg;

  const double threshold = double(gain[figures.peakIndex]) - kHalfPowerDb;
  // On the circle each walk may go all the way round; over ground it ends at the horizon.
  const int lowLimit = shape == CutShape::mirrored ? kCircleSamples : peak;
  const int highLimit = shape == CutShape::mirrored ? kCircleSamples : kLastSample - peak;
  // Where no gain of the cut reaches the threshold, neither walk can find it (a walk round the circle passes every
  // sample): an omnidirectional cut needs no walk.
  if (*std::min_element(gain.begin() + 1, gain.end()) > threshold) return figures;
  const std::optional<double> low = halfPowerPoint(gain, peak, -1, lowLimit, threshold);
  const std::optional<double> high = halfPowerPoint(gain, peak, +1, highLimit, threshold);
  if (low && high) figures.halfPower = HalfPowerEdges{*low, *high};
  return figures;
}

double frontToBackDb(const GainCut& gain) { return double(gain[1]) - double(gain[kCutPoints]); }

double frontToRearDb(const GainCut& gain, int peakIndex) {
  const int peakDeg = (peakIndex - 1) * kStepDeg;
  // The 180 directions of the circle, -178..180 degrees: the cut's sample at d degrees stands at d and, but for 0
  // and 180, at -d as well. d lies |d - peak| from the peak (at most 180), and -d lies d + peak round one way, 360
  // minus that the other.
  double rear = 0.0;
  bool found = false;
  for (int i = 1; i <= kCutPoints; ++i) {
    const int deg = (i - 1) * kStepDeg;
    const bool farAtDeg = std::abs(deg - peakDeg) > 90;
    const bool farAtMinusDeg = i > 1 && i < kCutPoints && deg + peakDeg > 90 && deg + peakDeg < 270;
    if (!farAtDeg && !farAtMinusDeg) continue;
    const double g = gain[i];
    if (!found || g > rear) rear = g;
    found = true;
  }
  return double(gain[peakIndex]) - rear;
}

}  // namespace lobeview
