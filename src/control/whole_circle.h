// The whole azimuth circle of each antenna, for the views that show several antennas and for the bearing cursor:
// an antenna whose source holds the circle and whose halves differ is taken all round, as its own plot draws it;
// any other (a plot file, a symmetric source) is its cut and the cut's mirror image, as it has always been drawn.
#pragma once

#include <array>
#include <span>
#include <string>

#include "draw/full_circle_trace.h"

namespace lobeview {

struct Viewer;

// 180 gains 2 degrees apart counter-clockwise from forward as seen from above, against the antenna's own azimuth
// peak (floored at -100 dB, as a load floors a cut), the peak in dBi and the sample it lies at.
struct AzimuthCircle {
  std::array<float, kCircleSamples> relativeDb{};
  float peakDbi = 0.0f;
  int peakSample = 0;
};

// The antenna's source holds a whole azimuth circle whose halves differ (ViewExtras::fullAzimuthDbi; in the web
// page, its import module's circle of the antenna's file).
bool hasOwnCircle(const Viewer& v, int antenna);
// Some antenna of the comparison (the first antennaCount) has its own circle.
bool anyOwnCircle(const Viewer& v);

#if defined(LOBEVIEW_NO_FULL_CIRCLE)
// The web page's: the whole circle of file fileName into gains, as ConvertedInput::takeFullAzimuth gives it (asked
// of its import module, web/web_sweep.cpp); false when the file has none.
bool fullCircleOfFile(const std::string& fileName, std::array<float, kCircleSamples>& gains);
#endif

// The antenna's circle: its own, or its azimuth cut and the cut's mirror image.
AzimuthCircle azimuthCircleOf(const Viewer& v, int antenna);

// The azimuth peak in dBi an antenna is shown with: its own circle's where it has one, else its cut's.
float azimuthPeakOf(const Viewer& v, int antenna);

// The circle's sample at a bearing, degrees clockwise from forward as seen from above (0..358).
constexpr int circleSampleAt(int bearingDegrees) { return ((360 - bearingDegrees) % 360) / 2; }

// The circle's sample at world x j (0..180) of the rectangular whole-circle frame, whose bearings run from -180 at
// the left edge through forward in the middle to 180 at the right: bearing 2j - 180, 2 (90 - j) degrees
// counter-clockwise.
constexpr int circleSampleAtColumn(int j) { return ((90 - j) % kCircleSamples + kCircleSamples) % kCircleSamples; }

}  // namespace lobeview
