// The antennas beyond the old two. The old viewer compares two antennas on two display pages; a comparison of many
// designs holds up to eight. The old two keep their pages (the first on page 0, the second on page 1) and every old
// key acts on them as it always did; a further antenna is drawn on the page shown when it is stepped to or loaded,
// and that page is then marked stale, so that the antenna of that page is composed anew before it is shown again.
#include "control/further_antennas.h"

#include <algorithm>

#include "control/comparison.h"
#include "control/composition.h"
#include "control/startup.h"
#include "control/viewer.h"
#include "control/whole_circle.h"

namespace lobeview {

float azimuthOffsetOf(const Viewer& v, int antenna) {
  return antenna < 2 ? v.view.azimuthOffsetDb[antenna] : v.extras.azimuthOffsetDb[antenna];
}

float elevationOffsetOf(const Viewer& v, int antenna) {
  return antenna < 2 ? v.view.elevationOffsetDb[antenna] : v.extras.elevationOffsetDb[antenna];
}

namespace {

float& azimuthOffset(Viewer& v, int antenna) {
  return antenna < 2 ? v.view.azimuthOffsetDb[antenna] : v.extras.azimuthOffsetDb[antenna];
}

float& elevationOffset(Viewer& v, int antenna) {
  return antenna < 2 ? v.view.elevationOffsetDb[antenna] : v.extras.elevationOffsetDb[antenna];
}

}  // namespace

void computeOffsetsOfMany(Viewer& v) {
  // An antenna with its own circle of a cut is shown against the circle's peak.
  float strongestAzimuth = azimuthPeakOf(v, 0);
  bool anyElevation = false;
  float strongestElevation = 0.0f;
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    strongestAzimuth = std::max(strongestAzimuth, azimuthPeakOf(v, a));
    if (plot.elevationHeader.empty()) continue;
    const float peak = peakShownOf(v, a, true);
    strongestElevation = anyElevation ? std::max(strongestElevation, peak) : peak;
    anyElevation = true;
  }
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    azimuthOffset(v, a) = strongestAzimuth - azimuthPeakOf(v, a);
    // An antenna without an elevation cut holds an elevation peak that is not its own: it neither sets the
    // reference nor is lowered.
    elevationOffset(v, a) = plot.elevationHeader.empty() ? 0.0f : strongestElevation - peakShownOf(v, a, true);
  }
}

void clearOffsets(Viewer& v) {
  for (int a = 0; a < kMaxAntennas; ++a) azimuthOffset(v, a) = elevationOffset(v, a) = 0.0f;
}

void addAntenna(Viewer& v) {
  if (v.antennaCount < 2) {
    loadComparison(v);
    return;
  }
  const ViewState before = v.view;
  const ViewExtras extrasBefore = v.extras;
  beginAddedAntenna(v);
  if (!choosePlotFileOrQuit(v, true, true)) {
    // Esc at the prompt: back to the plot as it was; the page the prompt stood on is drawn anew before it is shown.
    const std::int16_t quietExit = v.view.quietExit;
    v.view = before;
    v.extras = extrasBefore;
    v.view.quietExit = quietExit;
    v.surface.setPages(v.view.visiblePage, v.view.visiblePage);
    if (v.view.visiblePage == 1)
      v.view.firstPageStale = kTrue;
    else
      v.view.secondPageStale = kTrue;
    return;
  }
  finishAddedAntenna(v);
}

void beginAddedAntenna(Viewer& v) { beginComparison(v); }

void finishAddedAntenna(Viewer& v) {
  const int added = v.antennaCount;
  v.extras.furtherShown = static_cast<std::int8_t>(added);
  storeWorkingPlot(v, added);
  plotAfterLoad(v);
}

// Precondition: three or more antennas are stored, and the page shown holds the antenna on display.
void stepAntennas(Viewer& v) {
  ViewState& s = v.view;
  const int next = (shownAntennaIndex(v) + 1) % v.antennaCount;
  if (next >= 2) {
    v.extras.furtherShown = static_cast<std::int8_t>(next);
    s.showingSecond = toggled(s.showingSecond);
    redrawOtherPage(v);
    return;
  }
  v.extras.furtherShown = -1;
  s.showingSecond = next == kSecondAntenna ? kTrue : kFalse;
  if (s.visiblePage == next) {
    composePlot(v);  // its page held the further antenna just shown
    return;
  }
  const Flag stale = next == kSecondAntenna ? s.secondPageStale : s.firstPageStale;
  if (stale != kFalse) {
    redrawOtherPage(v);
    return;
  }
  s.visiblePage = static_cast<std::int16_t>(next);
  v.surface.setPages(next, next);
}

void redrawShownAndMarkOther(Viewer& v) {
  composePlot(v);
  if (v.view.visiblePage == 1)
    v.view.firstPageStale = kTrue;
  else
    v.view.secondPageStale = kTrue;
}

}  // namespace lobeview
