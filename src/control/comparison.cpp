// Antenna comparison and relative gain.
//
// The first antenna lives on page 0 and the second on page 1; Space flips between them. In relative-gain mode each
// cut of the weaker antenna is lowered by the difference of the two antennas' peaks in that cut, so that both are
// drawn against the stronger one's peak. Whenever the offsets change, only the page of the antenna whose displayed
// cut they lower is redrawn: the other antenna has offset 0 there before and after.
#include "control/comparison.h"

#include "control/composition.h"
#include "control/further_antennas.h"
#include "control/startup.h"
#include "control/whole_circle.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

Antenna shownAntenna(const Viewer& v) { return v.view.showingSecond ? kSecondAntenna : kFirstAntenna; }

// The antenna whose offset lowers the displayed cut: the first when its offset there is not 0, else the second
// (whose offset is not consulted).
Antenna changedAntenna(const Viewer& v) {
  const float* offsets = v.view.elevationView ? v.view.elevationOffsetDb : v.view.azimuthOffsetDb;
  return offsets[kFirstAntenna] != 0.0f ? kFirstAntenna : kSecondAntenna;
}

void showAntenna(Viewer& v, Antenna chosen) {
  if (chosen == shownAntenna(v)) {
    clearPlotPage(v.plotter);
    composePlot(v);
  } else {
    v.view.showingSecond = chosen == kSecondAntenna ? kTrue : kFalse;
    redrawOtherPage(v);
  }
}

// In each cut the antenna with the strictly higher peak keeps offset 0 and the other is lowered by the difference.
void offsetsForCut(float firstPeak, float secondPeak, float offsets[2]) {
  if (firstPeak > secondPeak) {
    offsets[kFirstAntenna] = 0.0f;
    offsets[kSecondAntenna] = firstPeak - secondPeak;
  } else {
    offsets[kSecondAntenna] = 0.0f;
    offsets[kFirstAntenna] = secondPeak - firstPeak;
  }
}

}  // namespace

void loadComparison(Viewer& v) {
  const ViewState before = v.view;
  const ViewExtras extrasBefore = v.extras;
  beginComparison(v);
  if (choosePlotFileOrQuit(v, true, true)) {
    finishComparison(v);
    return;
  }
  // Esc at the prompt: back to the plot as it was. The page the prompt stood on held the other antenna, if there
  // was one; it is composed again while hidden, so that Space stays a flip.
  const std::int16_t quietExit = v.view.quietExit;  // a reply with a comma asked for it, loaded or not
  v.view = before;
  v.extras = extrasBefore;
  v.view.quietExit = quietExit;
  v.surface.setPages(v.view.visiblePage, v.view.visiblePage);
  if (v.view.comparisonLoaded != kFalse) composeHiddenPage(v);
}

void beginComparison(Viewer& v) {
  ViewState& s = v.view;
  s.visiblePage = static_cast<std::int16_t>(1 - s.visiblePage);
  v.surface.setPages(s.visiblePage, s.visiblePage);
  s.showingSecond = toggled(s.showingSecond);
  s.comparisonLoaded = kTrue;
  v.extras.furtherShown = -1;  // the prompt's page is one of the old two's
  clearPlotPage(v.plotter);
  v.surface.moveCursor(5, 1);
  v.surface.printText("Comparison plot", true);
}

void finishComparison(Viewer& v) {
  storeWorkingPlot(v, shownAntenna(v));
  plotAfterLoad(v);
}

void storeWorkingPlot(Viewer& v, int target) {
  storedAntenna(v, target) = v.working;
  v.antennaFileName[target] = v.loadedFileName;
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
  v.extras.fullAzimuthDbi[target] = v.finder.lastFullAzimuth;
  v.extras.fullElevationDbi[target] = v.finder.lastFullElevation;
#endif
  if (target >= v.antennaCount) v.antennaCount = target + 1;
}

void nameShownAntenna(Viewer& v) { v.surface.setWindowTitle("lobeview - " + v.antennaFileName[shownAntennaIndex(v)]); }

void plotAfterLoad(Viewer& v) {
  if (!v.view.relativeGain) {
    composePlot(v);
    return;
  }
  if (v.antennaCount > 2) {
    computeOffsets(v);
    redrawShownAndMarkOther(v);
    return;
  }
  // The other antenna's page is still right when it was the reference of the displayed cut (offset 0) and stays
  // strictly stronger than the antenna just loaded.
  const Antenna n = shownAntenna(v);
  const Antenna o = n == kFirstAntenna ? kSecondAntenna : kFirstAntenna;
  bool otherPageValid;
  if (v.view.elevationView)
    otherPageValid = peakShownOf(v, o, true) > peakShownOf(v, n, true) && v.view.elevationOffsetDb[o] == 0.0f;
  else
    otherPageValid = azimuthPeakOf(v, o) > azimuthPeakOf(v, n) && v.view.azimuthOffsetDb[o] == 0.0f;

  computeOffsets(v);
  if (!otherPageValid) {
    redrawPlots(v);
    return;
  }
  // The other page is still right; the antenna just stored and shown is recomposed in place. (Choosing by the
  // offsets, as N does, would pick the other antenna whenever neither offset of the displayed cut is set, as with
  // an antenna that has no elevation cut, and leave the new one undrawn.)
  showAntenna(v, n);
}

void computeOffsets(Viewer& v) {
  if (v.antennaCount > 2) {
    computeOffsetsOfMany(v);
    return;
  }
  // An antenna with its own circle of a cut is shown against the circle's peak.
  offsetsForCut(azimuthPeakOf(v, kFirstAntenna), azimuthPeakOf(v, kSecondAntenna), v.view.azimuthOffsetDb);
  if (v.first.elevationHeader.empty() || v.second.elevationHeader.empty()) {
    // An antenna without an elevation cut keeps whatever elevation peak its record held before; it must not lower
    // the other antenna's elevation plot, which then shows its own gains.
    v.view.elevationOffsetDb[kFirstAntenna] = 0.0f;
    v.view.elevationOffsetDb[kSecondAntenna] = 0.0f;
  } else {
    offsetsForCut(peakShownOf(v, kFirstAntenna, true), peakShownOf(v, kSecondAntenna, true), v.view.elevationOffsetDb);
  }
}

void toggleRelativeGain(Viewer& v) {
  v.view.relativeGain = toggled(v.view.relativeGain);
  if (v.antennaCount > 2) {
    if (v.view.relativeGain != kFalse)
      computeOffsetsOfMany(v);
    else
      clearOffsets(v);
    redrawShownAndMarkOther(v);
    return;
  }
  if (v.view.relativeGain) {
    computeOffsets(v);
    showChangedAntenna(v);
    return;
  }
  // The antenna to show is chosen while the offsets still lower it.
  const Antenna chosen = changedAntenna(v);
  v.view.azimuthOffsetDb[0] = v.view.azimuthOffsetDb[1] = 0.0f;
  v.view.elevationOffsetDb[0] = v.view.elevationOffsetDb[1] = 0.0f;
  showAntenna(v, chosen);
}

void showChangedAntenna(Viewer& v) { showAntenna(v, changedAntenna(v)); }

}  // namespace lobeview
