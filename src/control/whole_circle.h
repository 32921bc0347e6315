// The whole azimuth and elevation circles of the antennas on display, for the views that show several antennas and
// for the bearing cursor: an antenna whose source holds the circle and whose halves differ is taken all round, as its
// own plot draws it; any other (a plot file, a symmetric source) is its cut and the cut's mirror image, as it has
// always been drawn.
#pragma once

#include <array>
#include <span>
#include <string>

#include "draw/full_circle_trace.h"

namespace lobeview {

struct Viewer;

// 180 gains 2 degrees apart against the antenna's own peak in the cut (floored at -100 dB, as a load floors a cut),
// the peak in dBi and the sample it lies at. Azimuth: counter-clockwise from forward as seen from above. Elevation:
// from the forward horizon over the zenith (sample 45), the rear horizon (90) and the nadir (135), counter-clockwise
// as seen with forward to the right.
struct WholeCircle {
  std::array<float, kCircleSamples> relativeDb{};
  float peakDbi = 0.0f;
  int peakSample = 0;
};

// The antenna's source holds a whole circle of the cut (elevation: of the elevation cut, else of the azimuth cut)
// whose halves differ (ViewExtras::fullAzimuthDbi, fullElevationDbi; in the web page, its import module's circle of
// the antenna's file).
bool hasOwnCircle(const Viewer& v, int antenna, bool elevation = false);
// Some antenna of the comparison (the first antennaCount) has its own circle of the cut.
bool anyOwnCircle(const Viewer& v, bool elevation = false);

#if defined(LOBEVIEW_NO_FULL_CIRCLE)
// The web page's: the whole circle of the cut of file fileName into gains, as ConvertedInput::takeFullAzimuth
// (elevation: takeFullElevation) gives it (asked of its import module, web/web_sweep.cpp); false when the file has
// none.
bool fullCircleOfFile(const std::string& fileName, std::array<float, kCircleSamples>& gains, bool elevation);
#endif

// The antenna's circle of the cut: its own, or its cut and the cut's mirror image. Precondition for elevation: the
// antenna has an elevation cut.
WholeCircle wholeCircleOf(const Viewer& v, int antenna, bool elevation = false);

// The peak in dBi an antenna is shown with in the cut: its own circle's where it has one, else its cut's.
float peakShownOf(const Viewer& v, int antenna, bool elevation);
inline float azimuthPeakOf(const Viewer& v, int antenna) { return peakShownOf(v, antenna, false); }

// The circle's sample at a cursor angle (0..358): azimuth, a bearing, degrees clockwise from forward as seen from
// above; elevation, degrees from the forward horizon over the zenith.
constexpr int circleSampleAt(int degrees, bool elevation = false) {
  return elevation ? (degrees % 360) / 2 : ((360 - degrees) % 360) / 2;
}

// The circle's sample at world x j (0..180) of the rectangular whole-circle frame, whose angles run from -180 at
// the left edge through forward in the middle to 180 at the right: azimuth, the bearing 2j - 180, 2 (90 - j)
// degrees counter-clockwise; elevation, 2j - 180 degrees from the forward horizon, the upper half on the right.
constexpr int circleSampleAtColumn(int j, bool elevation = false) {
  return ((elevation ? j - 90 : 90 - j) % kCircleSamples + kCircleSamples) % kCircleSamples;
}

}  // namespace lobeview
