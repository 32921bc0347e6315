// Pattern figures from one loaded cut.
//
// A cut holds 91 gains, 2 degrees apart, relative to its peak. The azimuth pattern is taken as symmetric, so the
// full circle is the cut and its mirror image: sample k of the circle (at 2k degrees, any integer k) is the cut's
// sample at the same angle folded into 0..180. The half-power points are looked for by walking out from the peak,
// sample by sample, until the gain is 3 dB or more below the peak, and placed between the last two samples by linear
// interpolation in dB.
#include "figures/pattern_figures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

namespace lobeview {

namespace {

constexpr double kHalfPowerDb = 3.0;
constexpr int kStepDeg = 2;
constexpr int kCircleSamples = 360 / kStepDeg;  // 180
constexpr int kLastSample = kCutPoints - 1;     // 90, at 180 degrees
constexpr float kGainFloorDb = -100.0f;         // of a loaded cut's relative gains

// The gain at sample k of the mirrored circle.
float circleGain(const GainCut& gain, int k) {
  // The walks stay within one turn either side of the cut, where a wrap is one addition or subtraction.
  int a = k < 0 ? k + kCircleSamples : k >= kCircleSamples ? k - kCircleSamples : k;  // 0..179, at 2a degrees
  if (a < 0 || a >= kCircleSamples) a = ((k % kCircleSamples) + kCircleSamples) % kCircleSamples;
  return gain[a <= kLastSample ? a + 1 : kCircleSamples - a + 1];
}

// Walks from sample peak in direction step (+1 or -1) for at most limit samples; the angle in degrees where the
// gain first reaches threshold, or nothing. gainAt(k): the gain at sample k of the circle, for k within one turn
// either side of it.
template <typename GainAt>
std::optional<double> halfPowerPoint(const GainAt& gainAt, int peak, int step, int limit, double threshold) {
  double previous = gainAt(peak);
  for (int s = 1; s <= limit; ++s) {
    const int before = peak + (s - 1) * step;
    const double current = gainAt(before + step);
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
  float lowest = gain[1];  // the value alone: min_element's place would chain each comparison to a load
  for (int i = 2; i <= kCutPoints; ++i) lowest = std::min(lowest, gain[i]);
  if (lowest > threshold) return figures;
  const auto gainAt = [&gain](int k) { return circleGain(gain, k); };
  const std::optional<double> low = halfPowerPoint(gainAt, peak, -1, lowLimit, threshold);
  const std::optional<double> high = halfPowerPoint(gainAt, peak, +1, highLimit, threshold);
  if (low && high) figures.halfPower = HalfPowerEdges{*low, *high};
  return figures;
}

WholeCircleFigures wholeCircleFigures(std::span<const float> circleDbi) {
  const int n = static_cast<int>(circleDbi.size());
  int peak = 0;
  for (int k = 1; k < n; ++k)
    if (circleDbi[std::size_t(k)] > circleDbi[std::size_t(peak)]) peak = k;
  // Relative to the peak and floored, as a loaded cut holds its gains.
  std::vector<float> relative(std::size_t(n), 0.0f);
  for (int k = 0; k < n; ++k)
    relative[std::size_t(k)] = std::max(
        kGainFloorDb, static_cast<float>(double(circleDbi[std::size_t(k)]) - double(circleDbi[std::size_t(peak)])));
  const auto gainAt = [&relative, n](int k) { return relative[std::size_t(k < 0 ? k + n : k >= n ? k - n : k)]; };

  WholeCircleFigures whole;
  CutFigures& figures = whole.cut;
  figures.peakDbi = circleDbi[std::size_t(peak)];
  figures.peakDbd = static_cast<float>(double(figures.peakDbi) + double(kDbiToDbd));
  figures.peakIndex = peak + 1;
  figures.peakAngleDeg = peak * kStepDeg;
  figures.peakLabel = peak == 0 ? "Forward" : "Maximum";
  const double threshold = double(relative[std::size_t(peak)]) - kHalfPowerDb;
  if (*std::min_element(relative.begin(), relative.end()) <= threshold) {
    const std::optional<double> low = halfPowerPoint(gainAt, peak, -1, n, threshold);
    const std::optional<double> high = halfPowerPoint(gainAt, peak, +1, n, threshold);
    if (low && high) figures.halfPower = HalfPowerEdges{*low, *high};
  }
  whole.frontToBackDb = double(relative[0]) - double(relative[std::size_t(n / 2)]);
  std::optional<double> rear;
  for (int k = 0; k < n; ++k) {
    const double away = std::fabs(std::remainder(double((k - peak) * kStepDeg), 360.0));
    if (away > 90.0 && (!rear || relative[std::size_t(k)] > *rear)) rear = relative[std::size_t(k)];
  }
  whole.frontToRearDb = double(relative[std::size_t(peak)]) - rear.value_or(double(relative[std::size_t(peak)]));
  return whole;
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
    // Taken by selection: the gains are no pattern a branch could learn.
    const bool far = farAtDeg || farAtMinusDeg;
    const double g = gain[i];
    const bool take = far && (!found || g > rear);
    rear = take ? g : rear;
    found = found || far;
  }
  return double(gain[peakIndex]) - rear;
}

}  // namespace lobeview

namespace lobeview {

namespace {

constexpr double kSpeedOfLightMmPerUs = 299.792458;  // metres per microsecond: lambda in m is this over MHz
constexpr double kPi = 3.14159265358979323846;
constexpr double kMostLobeRiseDb = 1.0;  // of a lobe's top above its largest sample

// The samples of a cut, with the circle's indices taken round it and the ends of any other cut kept.
class Samples {
 public:
  explicit Samples(const SampledCut& cut) : cut_(cut), gain_(cut.gainDbi.data()), n_(int(cut.gainDbi.size())) {}
  bool has(int i) const { return cut_.circle || (i >= 0 && i < n_); }
  double operator[](int i) const {
    if (cut_.circle) {
      // The walks stay within one turn either side, where a wrap is one addition or subtraction.
      i = i < 0 ? i + n_ : i >= n_ ? i - n_ : i;
      if (i < 0 || i >= n_) i = ((i % n_) + n_) % n_;
    }
    return gain_[i];
  }
  int size() const { return n_; }

 private:
  const SampledCut& cut_;
  const double* gain_;
  int n_;
};

// Where, between samples a (above threshold) and b = a + step (at or below it), the gain reaches threshold, as a
// fraction 0..1 of the step: on the parabola through the sample before a, a and b, or on the line from a to b
// where there is no sample before a or the parabola does not cross once between a and b.
double crossingFraction(const Samples& g, int a, int step, double threshold) {
  const double y1 = g[a];
  const double y2 = g[a + step];
  const double linear = (y1 - threshold) / (y1 - y2);
  if (!g.has(a - step)) return linear;
  const double y0 = g[a - step];
  // y(u) = y1 + b u + c u^2 through u = -1, 0, 1.
  const double b = (y2 - y0) / 2.0;
  const double c = (y0 - 2.0 * y1 + y2) / 2.0;
  if (std::fabs(c) < 1e-12) return linear;
  const double disc = b * b - 4.0 * c * (y1 - threshold);
  if (disc < 0.0) return linear;
  const double root = std::sqrt(disc);
  int inside = 0;
  double u = linear;
  for (const double r : {(-b + root) / (2.0 * c), (-b - root) / (2.0 * c)}) {
    if (r >= 0.0 && r <= 1.0) {
      u = r;
      ++inside;
    }
  }
  return inside == 1 ? u : linear;
}

// The offset in degrees from peak where the gain first falls to threshold walking in direction step, or nothing.
std::optional<double> sampledEdge(const Samples& g, int peak, int step, double stepDeg, double threshold) {
  for (int s = 0; s < g.size(); ++s) {
    const int here = peak + s * step;
    if (!g.has(here + step)) return std::nullopt;
    if (g[here + step] <= threshold) return (s + crossingFraction(g, here, step, threshold)) * stepDeg * step;
  }
  return std::nullopt;
}

// The top of the parabola through sample i and its neighbours, where i is a local maximum with both; else g[i].
// The half-power level and the side-lobe level are taken from the tops, so that they do not depend on where the
// samples fall on the lobes.
double lobeTop(const Samples& g, int i) {
  if (!g.has(i - 1) || !g.has(i + 1)) return g[i];
  const double y0 = g[i - 1], y1 = g[i], y2 = g[i + 1];
  const double c = y0 - 2.0 * y1 + y2;
  if (!(c < 0.0) || y1 < y0 || y1 < y2) return y1;
  const double offset = (y0 - y2) / (2.0 * c);
  const double top = y1 - (y0 - y2) * offset / 4.0;
  // A top far above the sample is a lobe the sampling does not resolve: the sample is all that is known.
  return top - y1 <= kMostLobeRiseDb ? top : y1;
}

}  // namespace

SampledFigures sampledFigures(const SampledCut& cut) {
  const Samples g(cut);
  SampledFigures figures;
  // The largest and the smallest gain first, each in four chains that do not wait for one another, then the peak:
  // the first sample of the largest gain (a strict comparison keeps the first of equals).
  const double* const gains = cut.gainDbi.data();
  const int n = g.size();
  double top[4] = {gains[0], gains[0], gains[0], gains[0]};
  double bottom[4] = {gains[0], gains[0], gains[0], gains[0]};
  int i = 1;
  for (; i + 3 < n; i += 4)
    for (int k = 0; k < 4; ++k) {
      top[k] = std::max(top[k], gains[i + k]);
      bottom[k] = std::min(bottom[k], gains[i + k]);
    }
  for (; i < n; ++i) {
    top[0] = std::max(top[0], gains[i]);
    bottom[0] = std::min(bottom[0], gains[i]);
  }
  const double peakGain = std::max(std::max(top[0], top[1]), std::max(top[2], top[3]));
  const double lowest = std::min(std::min(bottom[0], bottom[1]), std::min(bottom[2], bottom[3]));
  int peak = 0;
  while (peak < n && !(gains[peak] == peakGain)) ++peak;
  if (peak == n) peak = 0;  // a first gain that is not a number, which no other gain is above
  figures.peakDbi = g[peak];
  figures.peakDeg = cut.startDeg + peak * cut.stepDeg;

  // 3 dB below the top of the lobe, not below its largest sample, which lies lower the coarser the sampling.
  const double threshold = lobeTop(g, peak) - kHalfPowerDb;
  // A cut that never falls 3 dB below its peak is one lobe, whatever its ripple, and has no edges.
  if (lowest > threshold) return figures;
  const std::optional<double> low = sampledEdge(g, peak, -1, cut.stepDeg, threshold);
  const std::optional<double> high = sampledEdge(g, peak, +1, cut.stepDeg, threshold);
  if (low && high && *high - *low < 360.0)
    figures.halfPower = HalfPowerEdges{figures.peakDeg + *low, figures.peakDeg + *high};
  // The main lobe: from the peak each way past the -3 dB point (a dip above it is within the beam), then down while
  // the gain does not rise.
  auto lobeEnd = [&](int step) {
    int i = peak;
    int s = 0;
    for (; s < g.size() && g.has(i + step) && g[i] > threshold; ++s) i += step;
    for (; s < g.size() && g.has(i + step) && g[i + step] <= g[i]; ++s) i += step;
    return i;
  };
  const int first = lobeEnd(-1);
  const int last = lobeEnd(+1);
  if (last - first + 1 >= g.size()) return figures;  // one lobe all the way round
  // The largest sample outside the main lobe, the first of equals: from the lobe's end round to its start on the
  // circle, else after the lobe and then before it. The samples are walked by index, with no wrap at each, and the
  // largest kept by selection rather than by a branch that random gains would mispredict.
  const double* const gain = gains;
  int side = -1;
  double sideGain = 0.0;                      // gain[side]
  auto consider = [&](int from, int count) {  // the samples from, from + 1, ... (taken round the circle)
    for (int i = from; count > 0; --count) {
      const double here = gain[i];
      const bool larger = side < 0 || here > sideGain;
      side = larger ? i : side;
      sideGain = larger ? here : sideGain;
      if (++i == n) i = 0;
    }
  };
  if (cut.circle) {
    consider(((last + 1) % n + n) % n, first + n - last - 1);
  } else {
    consider(last + 1, n - last - 1);
    consider(0, first);
  }
  if (side >= 0) figures.sideLobeDb = lobeTop(g, peak) - lobeTop(g, side);
  return figures;
}

std::optional<double> gainAtDeg(const SampledCut& cut, double deg) {
  const Samples g(cut);
  const double at = (deg - cut.startDeg) / cut.stepDeg;
  int nearest = int(std::lround(at));
  if (!cut.circle) {
    if (at < -1e-9 || at > g.size() - 1 + 1e-9) return std::nullopt;
    nearest = std::clamp(nearest, 1, g.size() - 2);
  }
  const double u = at - nearest;
  const double y0 = g[nearest - 1], y1 = g[nearest], y2 = g[nearest + 1];
  return y1 + u * (y2 - y0) / 2.0 + u * u * (y0 - 2.0 * y1 + y2) / 2.0;
}

SampledCut sampledCutOf(const GainCut& gain, float peakDb, CutShape shape) {
  SampledCut cut;
  cut.stepDeg = kStepDeg;
  cut.circle = shape == CutShape::mirrored;
  const int samples = cut.circle ? kCircleSamples : kCutPoints;
  // Sample k of the circle is the cut's at 2k degrees folded into 0..180 (circleGain, written out).
  cut.gainDbi.resize(std::size_t(samples));
  double* out = cut.gainDbi.data();
  for (int k = 0; k < samples; ++k)
    out[k] = double(gain[k <= kLastSample ? k + 1 : kCircleSamples - k + 1]) + double(peakDb);
  return cut;
}

std::optional<double> stackingDistanceM(double beamwidthDeg, double frequencyMHz) {
  if (!(beamwidthDeg > 0.0 && beamwidthDeg < 180.0) || !(frequencyMHz > 0.0)) return std::nullopt;
  return kSpeedOfLightMmPerUs / frequencyMHz / (2.0 * std::sin(beamwidthDeg / 2.0 * kPi / 180.0));
}

std::optional<double> standingWaveRatio(double resistanceOhms, double reactanceOhms, double z0Ohms) {
  if (!(resistanceOhms > 0.0) || !(z0Ohms > 0.0)) return std::nullopt;
  const std::complex<double> z(resistanceOhms, reactanceOhms);
  const double reflection = std::abs((z - z0Ohms) / (z + z0Ohms));
  return (1.0 + reflection) / (1.0 - reflection);
}

}  // namespace lobeview
