// Plot composition and the two display pages.
//
// composePlot is the one road to a picture: it refills the working AntennaPlot from the antenna on display,
// lowered by its relative-gain offsets, and draws the whole page from scratch in a fixed order (clear, window,
// grid, trace, scale labels, annotation). The first antenna's plot lives on page 0 and the second's on page 1, and
// the page shown is the page drawn on; the only exception is redrawOtherPage clearing the hidden page before it
// shows it. Comparing two antennas is then a page flip: a page is recomposed only when it is out of date.
#include "control/composition.h"

#include "control/comparison.h"
#include "control/viewer.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

void logStep(Viewer& v, const char* step) {
  if (v.drawLogEnabled) v.drawLog.emplace_back(step);
}

// Copies the antenna on display into the working record, its gains lowered by its offsets (not clamped: an
// offset may take them below the -100 dB floor of a load). The peaks stay the antenna's own.
void prepareWorkingPlot(Viewer& v, Antenna source) {
  const AntennaPlot& from = storedAntenna(v, source);
  AntennaPlot& to = v.working;
  const double azimuthOffset = v.view.azimuthOffsetDb[source];
  const double elevationOffset = v.view.elevationOffsetDb[source];
  for (int i = 1; i <= kCutPoints; ++i) {
    to.azimuthGain[i] = static_cast<float>(double(from.azimuthGain[i]) - azimuthOffset);
    to.elevationGain[i] = static_cast<float>(double(from.elevationGain[i]) - elevationOffset);
  }
  to.headerLine1 = from.headerLine1;
  to.headerLine2 = from.headerLine2;
  to.headerLine3 = from.headerLine3;
  to.headerLine4 = from.headerLine4;
  to.elevationHeader = from.elevationHeader;
  to.azimuthPeakLabel = from.azimuthPeakLabel;
  to.elevationPeakLabel = from.elevationPeakLabel;
  to.azimuthPeakDb = from.azimuthPeakDb;
  to.elevationPeakDb = from.elevationPeakDb;
}

void showPage(Viewer& v, int page) { v.surface.setPages(page, page); }

}  // namespace

// Precondition: the graphics mode is in force, the frame of the plot kind is selected, and the page drawn on is
// the page of the antenna on display (page 1 exactly when showingSecond).
void composePlot(Viewer& v) {
  ++v.compositionCount;
  const Antenna source = v.view.showingSecond != kFalse ? kSecondAntenna : kFirstAntenna;
  prepareWorkingPlot(v, source);
  if (source == kSecondAntenna) {
    v.view.secondPageStale = kFalse;
  } else {
    v.view.firstPageStale = kFalse;
  }

  logStep(v, "clearPlotPage");
  clearPlotPage(v);

  AntennaPlot& w = v.working;
  if (v.view.elevationView == kFalse) {
    v.view.sweepDegrees = 360;
    logStep(v, "setPlotWindow");
    setPlotWindow(v);
    logStep(v, "drawGrid");
    drawGrid(v);
    logStep(v, "drawAzimuthTrace");
    drawAzimuthTrace(v);
  } else if (w.elevationHeader.empty()) {
    // No elevation cut in the file: the annotation gives the azimuth cut's peak, and nothing is plotted.
    w.elevationPeakLabel = w.azimuthPeakLabel;
    w.elevationPeakDb = w.azimuthPeakDb;
    logStep(v, "drawAnnotation");
    drawAnnotation(v);
    logStep(v, "No elevation data");
    v.surface.moveCursor(13, 33);
    v.surface.printText("No elevation data", true);
    return;
  } else {
    // A second header line starting with F marks a full-circle elevation cut (free space); any other, a half plot
    // over ground.
    const char kind = w.headerLine2.empty() ? '\0' : w.headerLine2.front();
    v.view.sweepDegrees = (kind == 'f' || kind == 'F') ? 360 : 180;
    logStep(v, "setPlotWindow");
    setPlotWindow(v);
    logStep(v, "drawGrid");
    drawGrid(v);
    logStep(v, "drawElevationTrace");
    drawElevationTrace(v);
  }
  logStep(v, "drawScaleLabels");
  drawScaleLabels(v);
  logStep(v, "drawAnnotation");
  drawAnnotation(v);
}

void redrawPlots(Viewer& v) {
  composePlot(v);
  if (v.view.comparisonLoaded == kFalse) return;
  // Both pages follow the change at once, so that every later Space is a flip; the other antenna ends on display.
  v.view.showingSecond = toggled(v.view.showingSecond);
  redrawOtherPage(v);
}

void redrawOtherPage(Viewer& v) {
  const int hidden = 1 - v.view.visiblePage;
  v.surface.setPages(hidden, v.view.visiblePage);
  clearPlotPage(v);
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
