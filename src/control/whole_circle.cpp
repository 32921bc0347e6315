// Whole azimuth circles of the antennas on display.
#include "control/whole_circle.h"

#include <algorithm>
#include <vector>

#include "control/viewer.h"

namespace lobeview {

#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
bool hasOwnCircle(const Viewer& v, int antenna) {
  return v.extras.fullAzimuthDbi[static_cast<std::size_t>(antenna)].size() == std::size_t(kCircleSamples);
}

bool anyOwnCircle(const Viewer& v) {
  for (int a = 0; a < v.antennaCount; ++a)
    if (hasOwnCircle(v, a)) return true;
  return false;
}
#endif

AzimuthCircle azimuthCircleOf(const Viewer& v, int antenna) {
  AzimuthCircle c;
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
  if (hasOwnCircle(v, antenna)) {
    const std::vector<float>& circle = v.extras.fullAzimuthDbi[static_cast<std::size_t>(antenna)];
    std::size_t peak = 0;
    for (std::size_t k = 1; k < circle.size(); ++k)
      if (circle[k] > circle[peak]) peak = k;
    for (std::size_t k = 0; k < circle.size(); ++k)
      c.relativeDb[k] = std::max(-100.0f, static_cast<float>(double(circle[k]) - double(circle[peak])));
    c.peakDbi = circle[peak];
    c.peakSample = static_cast<int>(peak);
    return c;
  }
#endif
  const AntennaPlot& plot = storedAntenna(v, antenna);
  // Sample k lies at 2k degrees: beyond 180 it is the cut's sample at 360 - 2k.
  for (int k = 0; k < kCircleSamples; ++k)
    c.relativeDb[static_cast<std::size_t>(k)] =
        plot.azimuthGain[static_cast<std::size_t>(k <= kCutPoints - 1 ? k + 1 : kCircleSamples - k + 1)];
  for (int k = 1; k < kCircleSamples; ++k)
    if (c.relativeDb[static_cast<std::size_t>(k)] > c.relativeDb[static_cast<std::size_t>(c.peakSample)])
      c.peakSample = k;
  c.peakDbi = plot.azimuthPeakDb;
  return c;
}

float azimuthPeakOf(const Viewer& v, int antenna) {
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
  if (hasOwnCircle(v, antenna)) {
    const std::vector<float>& circle = v.extras.fullAzimuthDbi[static_cast<std::size_t>(antenna)];
    return *std::max_element(circle.begin(), circle.end());
  }
#endif
  return storedAntenna(v, antenna).azimuthPeakDb;
}

}  // namespace lobeview
