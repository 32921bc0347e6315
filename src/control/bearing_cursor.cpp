// The bearing cursor. It is drawn over a finished composition (a line over traces and grid, the read-out rows over
// the text), and the composition is kept as it was before the cursor came, so that moving the cursor puts that
// page back and draws the cursor at its new bearing: a step costs a page copy, one line and a row or two of text,
// not a composition. A page that is not the one kept (another composition, a prompt) is composed again instead.
#include "control/bearing_cursor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "control/composition.h"
#include "control/further_antennas.h"
#include "control/viewer.h"
#include "draw/comparison_marks.h"

namespace lobeview {

namespace {

constexpr int kLastBearing = 358;

int fold(int degrees) { return degrees > 180 ? 360 - degrees : degrees; }

bool fullCircleNow(const Viewer& v) {
  return !v.extras.difference && v.view.polarPlot != kFalse && v.view.sweepDegrees == 360;
}

const GainCut& displayedCut(const AntennaPlot& plot, bool elevation) {
  return elevation ? plot.elevationGain : plot.azimuthGain;
}

bool hasCut(const AntennaPlot& plot, bool elevation) { return !elevation || !plot.elevationHeader.empty(); }

float peakOf(const AntennaPlot& plot, bool elevation) { return elevation ? plot.elevationPeakDb : plot.azimuthPeakDb; }

// The gain in dBi at a sample: the loaded gain (relative to the cut's peak) plus the peak.
float gainDbi(const AntennaPlot& plot, bool elevation, std::size_t sample) {
  return static_cast<float>(double(displayedCut(plot, elevation)[sample]) + double(peakOf(plot, elevation)));
}

// A number in five columns with one decimal, with "+" before a positive difference; the floor of a cut (-100
// dB) and anything wider as a whole number.
std::string shortField(double value, bool difference) {
  char text[32];
  std::snprintf(text, sizeof text, difference ? "%+5.1f" : "%5.1f", value);
  if (std::strlen(text) > 5) std::snprintf(text, sizeof text, "%5.0f", value);
  return text;
}

// Draws the cursor and its read-out over the page as the base holds it, in the base's viewport and window.
void drawOverBase(Viewer& v) {
  const BearingCursorBase& base = v.cursorBase;
  DisplaySurface& surface = v.surface;
  const ViewportAndWindow now = surface.viewportAndWindow();
  const ViewportAndWindow& m = base.mapping;
  surface.setViewport(m.left, m.top, m.right, m.bottom);
  if (m.hasWindow) surface.setWorldWindow(m.xmin, m.ymin, m.xmax, m.ymax);
  ViewState view = v.view;
  view.polarPlot = base.polar ? kTrue : kFalse;
  const bool full = base.polar && v.view.sweepDegrees == 360;
  drawBearingCursor(v.plotter, view, displayedBearing(v, full), m.ymin, m.ymax);
  const std::vector<std::string> lines = readOutLines(v, base.manyAntennas);
  writeFullRows(v.plotter, kTextRows + 1 - static_cast<int>(lines.size()), lines);
  surface.setViewport(now.left, now.top, now.right, now.bottom);
  if (now.hasWindow) surface.setWorldWindow(now.xmin, now.ymin, now.xmax, now.ymax);
}

}  // namespace

int displayedBearing(const Viewer& v, bool fullCircle) {
  return fullCircle ? v.extras.cursorDegrees : fold(v.extras.cursorDegrees);
}

std::vector<std::string> readOutLines(const Viewer& v, bool manyAntennas) {
  const bool elevation = v.view.elevationView != kFalse;
  const int bearing = v.extras.cursorDegrees;
  const auto sample = static_cast<std::size_t>(fold(bearing) / 2 + 1);
  char text[96];
  if (!manyAntennas) {
    const AntennaPlot& plot = storedAntenna(v, shownAntennaIndex(v));
    std::snprintf(text, sizeof text, "Bearing %3d\xF8: %6.2f dBi %6.2f dB to peak", bearing,
                  double(gainDbi(plot, elevation, sample)), double(displayedCut(plot, elevation)[sample]));
    return {text};
  }
  // Each antenna: its number, the gain in dBi, the gain relative to its own peak, and (after the first) the
  // difference to the first antenna in dB.
  std::snprintf(text, sizeof text, "%3d\xF8:", bearing);
  std::vector<std::string> lines(1, text);
  const AntennaPlot& first = storedAntenna(v, 0);
  const bool firstHasCut = hasCut(first, elevation);
  const float firstGain = gainDbi(first, elevation, sample);
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    std::string entry = (a > 0 ? "  " : " ") + std::to_string(a + 1);
    if (!hasCut(plot, elevation)) {
      entry += a == 0 ? "    --    --" : "    --    --    --";
    } else {
      const float gain = gainDbi(plot, elevation, sample);
      entry += " " + shortField(gain, false) + " " + shortField(displayedCut(plot, elevation)[sample], false);
      if (a > 0) entry += " " + (firstHasCut ? shortField(double(gain) - double(firstGain), true) : "   --");
    }
    if (lines.back().size() + entry.size() > static_cast<std::size_t>(kTextColumns)) lines.emplace_back();
    lines.back() += entry;
  }
  return lines;
}

void placeBearingCursor(Viewer& v, bool polar, bool manyAntennas) {
  BearingCursorBase& base = v.cursorBase;
  base.page = v.surface.activePage();
  base.composition = v.compositionCount;
  base.polar = polar;
  base.manyAntennas = manyAntennas;
  base.mapping = v.surface.viewportAndWindow();
  base.pixels = v.surface.page(base.page);
  base.cells = v.surface.textShadow(base.page);
  base.valid = true;
  drawOverBase(v);
}

void moveBearingCursor(Viewer& v, CursorMove move) {
  ViewExtras& e = v.extras;
  const bool full = fullCircleNow(v);
  switch (move) {
    case CursorMove::left:
    case CursorMove::right: {
      const int step = move == CursorMove::right ? 2 : -2;
      if (full) {
        e.cursorDegrees = static_cast<std::int16_t>((e.cursorDegrees + step + 360) % 360);
      } else {
        // The cut runs from 0 to 180 degrees here: the cursor stops at its ends.
        e.cursorDegrees = static_cast<std::int16_t>(std::clamp(fold(e.cursorDegrees) + step, 0, 180));
      }
      e.cursorShown = true;
      break;
    }
    case CursorMove::home:
      e.cursorDegrees = 0;
      e.cursorShown = true;
      break;
    case CursorMove::end:
      e.cursorShown = false;
      break;
  }
  static_assert(kLastBearing + 2 == 360);
  const BearingCursorBase& base = v.cursorBase;
  const int shown = v.view.visiblePage;
  // The other page shows the cursor where it was: it is composed again before it is shown.
  if (shown == 1)
    v.view.firstPageStale = kTrue;
  else
    v.view.secondPageStale = kTrue;
  if (base.valid && base.page == shown && base.composition == v.compositionCount && v.surface.activePage() == shown) {
    v.surface.restoreActivePage(base.pixels, base.cells);
    if (e.cursorShown) drawOverBase(v);
    return;
  }
  if (!e.cursorShown) return;  // nothing drawn, nothing to take away
  composePlot(v);
}

}  // namespace lobeview
