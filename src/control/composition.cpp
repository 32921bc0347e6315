// Plot composition and the two display pages.
//
// composePlot is the one road to a picture: it refills the working AntennaPlot from the antenna on display,
// lowered by its relative-gain offsets, and draws the whole page from scratch in a fixed order (clear, window,
// grid, trace, scale labels, annotation). The first antenna's plot lives on page 0 and the second's on page 1, and
// the page shown is the page drawn on; the only exception is redrawOtherPage clearing the hidden page before it
// shows it. Comparing two antennas is then a page flip: a page is recomposed only when it is out of date.
#include "control/composition.h"

#include <algorithm>
#include <array>
#include <vector>

#include "control/bearing_cursor.h"
#include "control/comparison.h"
#include "control/comparison_views.h"
#include "control/further_antennas.h"
#include "control/viewer.h"
#include "control/whole_circle.h"
#include "draw/full_circle_trace.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

void logStep(Viewer& v, const char* step) {
  if (v.drawLogEnabled) v.drawLog.emplace_back(step);
}

// Copies the antenna on display into the working record, its gains lowered by its offsets.
void prepareWorkingPlot(Viewer& v, int source) {
  v.working = storedAntenna(v, source);
  lowerGains(v.working, azimuthOffsetOf(v, source), elevationOffsetOf(v, source));
}

void showPage(Viewer& v, int page) { v.surface.setPages(page, page); }

// The whole circle of the cut (elevation: of the elevation cut, else of the azimuth cut) of the antenna on display
// against its own peak, lowered by the antenna's offset as its cut is; the working record's peak and label of the
// cut become the circle's, which the annotation shows. False when the antenna has no full circle of the cut (a plot
// file, a symmetric source, a source over ground).
bool fullCircleOf(Viewer& v, int source, std::array<float, kCircleSamples>& gains, bool elevation) {
  if (!hasOwnCircle(v, source, elevation)) return false;
  const WholeCircle circle = wholeCircleOf(v, source, elevation);
  const double offset = elevation ? elevationOffsetOf(v, source) : azimuthOffsetOf(v, source);
  for (std::size_t k = 0; k < gains.size(); ++k) gains[k] = static_cast<float>(double(circle.relativeDb[k]) - offset);
  (elevation ? v.working.elevationPeakDb : v.working.azimuthPeakDb) = circle.peakDbi;
  (elevation ? v.working.elevationPeakLabel : v.working.azimuthPeakLabel) =
      circle.peakSample == 0 ? "Forward" : "Maximum";
  return true;
}

// One antenna's plot, as the old viewer composed it; false when nothing is plotted (no elevation data).
bool composeSinglePlot(Viewer& v) {
  ++v.compositionCount;
  const int source = shownAntennaIndex(v);
  prepareWorkingPlot(v, source);
  if (source == kSecondAntenna) {
    v.view.secondPageStale = kFalse;
  } else if (source == kFirstAntenna) {
    v.view.firstPageStale = kFalse;
  } else if (v.view.visiblePage == 1) {
    v.view.secondPageStale = kTrue;  // a further antenna: the page no longer holds its own antenna
  } else {
    v.view.firstPageStale = kTrue;
  }

  logStep(v, "clearPlotPage");
  Plotter& p = v.plotter;
  clearPlotPage(p);

  AntennaPlot& w = v.working;
  std::array<float, kCircleSamples> circle;
  bool fullCircle = false;
  if (v.view.elevationView == kFalse) {
    v.view.sweepDegrees = 360;
    logStep(v, "setPlotWindow");
    setPlotWindow(p, v.view);
    logStep(v, "drawGrid");
    drawGrid(p, v.view);
    logStep(v, "drawAzimuthTrace");
    fullCircle = fullCircleOf(v, source, circle, false);
    if (!fullCircle)
      drawAzimuthTrace(p, v.view, w);
    else
      drawFullCircleAzimuthTrace(p, v.view, circle);
  } else if (w.elevationHeader.empty()) {
    // No elevation cut in the file: the annotation gives the azimuth cut's peak, and nothing is plotted.
    w.elevationPeakLabel = w.azimuthPeakLabel;
    w.elevationPeakDb = w.azimuthPeakDb;
    logStep(v, "drawAnnotation");
    drawAnnotation(p, v.view, w);
    logStep(v, "No elevation data");
    v.surface.moveCursor(13, 33);
    v.surface.printText("No elevation data", true);
    return false;
  } else {
    // A second header line starting with F marks a full-circle elevation cut (free space); any other, a half plot
    // over ground.
    const char kind = w.headerLine2.empty() ? '\0' : w.headerLine2.front();
    v.view.sweepDegrees = (kind == 'f' || kind == 'F') ? 360 : 180;
    logStep(v, "setPlotWindow");
    setPlotWindow(p, v.view);
    logStep(v, "drawGrid");
    drawGrid(p, v.view);
    logStep(v, "drawElevationTrace");
    // A whole elevation circle is drawn as it is where the plot sweeps 360 degrees.
    fullCircle = v.view.sweepDegrees == 360 && fullCircleOf(v, source, circle, true);
    if (!fullCircle)
      drawElevationTrace(p, v.view, w);
    else
      drawFullCircleElevationTrace(p, v.view, circle);
  }
  logStep(v, "drawScaleLabels");
  drawScaleLabels(p, v.view);
  if (fullCircle && v.view.polarPlot == kFalse) drawFullCircleBearingLine(p);
  logStep(v, "drawAnnotation");
  drawAnnotation(p, v.view, w);
  return true;
}

}  // namespace

// Precondition: the graphics mode is in force, the frame of the plot kind is selected, and the page drawn on is
// the page of the antenna on display (page 1 exactly when showingSecond).
void composePlot(Viewer& v) {
  v.cursorBase.valid = false;
  const bool many = v.extras.overlay || v.extras.difference;
  const bool plotted = many ? composeComparisonView(v) : composeSinglePlot(v);
  const bool difference = many && v.extras.difference && v.antennaCount >= 2;
  if (plotted && v.extras.cursorShown) placeBearingCursor(v, !difference && v.view.polarPlot != kFalse, many);
  // The difference view draws in a frame of its own; the plot kind's frame is what everything else expects.
  if (difference) selectFrame(v.plotter, v.view);
}

void redrawPlots(Viewer& v) {
  if (v.extras.furtherShown >= 2) {
    redrawShownAndMarkOther(v);
    return;
  }
  composePlot(v);
  if (v.view.comparisonLoaded == kFalse) return;
  // Both pages follow the change at once, so that every later Space is a flip; the other antenna ends on display.
  v.view.showingSecond = toggled(v.view.showingSecond);
  redrawOtherPage(v);
}

// The view keys (P, L, Y, Enter) change how the antenna on display is shown; ending them on the other antenna, as
// redrawPlots does, would answer a request for this antenna's elevation cut with the other's.
void redrawPlotsKeepingShown(Viewer& v) {
  if (v.extras.furtherShown >= 2) {
    redrawShownAndMarkOther(v);  // a further antenna is drawn on whichever page is shown; the other is redrawn on Space
    return;
  }
  composePlot(v);
  if (v.view.comparisonLoaded != kFalse) composeHiddenPage(v);
}

void composeHiddenPage(Viewer& v) {
  const int shown = v.view.visiblePage;
  v.surface.setPages(1 - shown, shown);
  // The hidden page is one of the old two's pages and gets its own antenna, also while a further one is shown.
  const std::int8_t further = v.extras.furtherShown;
  v.extras.furtherShown = -1;
  v.view.showingSecond = toggled(v.view.showingSecond);
  composePlot(v);
  v.view.showingSecond = toggled(v.view.showingSecond);
  v.extras.furtherShown = further;
  showPage(v, shown);
}

void redrawOtherPage(Viewer& v) {
  const int hidden = 1 - v.view.visiblePage;
  v.surface.setPages(hidden, v.view.visiblePage);
  clearPlotPage(v.plotter);
  v.view.visiblePage = static_cast<std::int16_t>(hidden);
  showPage(v, hidden);
  composePlot(v);
}

// Precondition: the page shown is the shown antenna's page.
void switchAntennas(Viewer& v) {
  if (v.view.comparisonLoaded == kFalse) {
    // Space with one antenna asks for a second one, as A does.
    loadComparison(v);
    return;
  }
  if (v.antennaCount > 2) {
    stepAntennas(v);
    return;
  }
  v.view.showingSecond = toggled(v.view.showingSecond);
  const Flag stale = v.view.showingSecond != kFalse ? v.view.secondPageStale : v.view.firstPageStale;
  if (stale != kFalse) {
    redrawOtherPage(v);
    return;
  }
  v.view.visiblePage = static_cast<std::int16_t>(1 - v.view.visiblePage);
  showPage(v, v.view.visiblePage);
}

}  // namespace lobeview
