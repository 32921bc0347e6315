// Whole azimuth and elevation circles of the antennas on display.
#include "control/whole_circle.h"

#include <algorithm>
#include <vector>

#include "control/viewer.h"

namespace lobeview {

namespace {

// The antenna's own circle of the cut (kCircleSamples gains in dBi), or none.
std::span<const float> ownCircle(const Viewer& v, int antenna, bool elevation) {
  if (elevation && storedAntenna(v, antenna).elevationHeader.empty()) return {};
#if defined(LOBEVIEW_NO_FULL_CIRCLE)
  // The page keeps none: its import module has them by file, asked each time.
  static std::array<std::array<std::array<float, kCircleSamples>, kMaxAntennas>, 2> asked;
  std::array<float, kCircleSamples>& circle = asked[elevation ? 1 : 0][static_cast<std::size_t>(antenna)];
  if (!fullCircleOfFile(v.antennaFileName[antenna], circle, elevation)) return {};
  return circle;
#else
  const std::vector<float>& circle =
      (elevation ? v.extras.fullElevationDbi : v.extras.fullAzimuthDbi)[static_cast<std::size_t>(antenna)];
  if (circle.size() != std::size_t(kCircleSamples)) return {};
  return circle;
#endif
}

}  // namespace

bool hasOwnCircle(const Viewer& v, int antenna, bool elevation) { return !ownCircle(v, antenna, elevation).empty(); }

bool anyOwnCircle(const Viewer& v, bool elevation) {
  for (int a = 0; a < v.antennaCount; ++a)
    if (hasOwnCircle(v, a, elevation)) return true;
  return false;
}

WholeCircle wholeCircleOf(const Viewer& v, int antenna, bool elevation) {
  WholeCircle c;
  if (const std::span<const float> circle = ownCircle(v, antenna, elevation); !circle.empty()) {
    std::size_t peak = 0;
    for (std::size_t k = 1; k < circle.size(); ++k)
      if (circle[k] > circle[peak]) peak = k;
    for (std::size_t k = 0; k < circle.size(); ++k)
      c.relativeDb[k] = std::max(-100.0f, static_cast<float>(double(circle[k]) - double(circle[peak])));
    c.peakDbi = circle[peak];
    c.peakSample = static_cast<int>(peak);
    return c;
  }
  const AntennaPlot& plot = storedAntenna(v, antenna);
  const GainCut& cut = elevation ? plot.elevationGain : plot.azimuthGain;
  // Sample k lies at 2k degrees: beyond 180 it is the cut's sample at 360 - 2k.
  for (int k = 0; k < kCircleSamples; ++k)
    c.relativeDb[static_cast<std::size_t>(k)] =
        cut[static_cast<std::size_t>(k <= kCutPoints - 1 ? k + 1 : kCircleSamples - k + 1)];
  for (int k = 1; k < kCircleSamples; ++k)
    if (c.relativeDb[static_cast<std::size_t>(k)] > c.relativeDb[static_cast<std::size_t>(c.peakSample)])
      c.peakSample = k;
  c.peakDbi = elevation ? plot.elevationPeakDb : plot.azimuthPeakDb;
  return c;
}

float peakShownOf(const Viewer& v, int antenna, bool elevation) {
  if (const std::span<const float> circle = ownCircle(v, antenna, elevation); !circle.empty())
    return *std::max_element(circle.begin(), circle.end());
  const AntennaPlot& plot = storedAntenna(v, antenna);
  return elevation ? plot.elevationPeakDb : plot.azimuthPeakDb;
}

}  // namespace lobeview
