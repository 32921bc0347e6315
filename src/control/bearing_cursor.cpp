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
#include "control/whole_circle.h"
#include "draw/comparison_marks.h"

namespace lobeview {

namespace {

constexpr int kLastBearing = 358;

int fold(int degrees) { return degrees > 180 ? 360 - degrees : degrees; }

// The cursor goes all round: on a polar plot of a whole circle, and on every plot of an antenna with its own circle
// of the cut (in the overlay and the difference view: of any antenna), whose rectangular frame is the whole
// circle's; not on a polar elevation plot that sweeps 180 degrees, which draws the upper halves alone.
bool fullCircleNow(const Viewer& v) {
  const bool many = v.extras.overlay || v.extras.difference;
  const bool elevation = v.view.elevationView != kFalse;
  const bool polar = v.view.polarPlot != kFalse && !v.extras.difference;
  const bool circles = many ? anyOwnCircle(v, elevation) : hasOwnCircle(v, shownAntennaIndex(v), elevation);
  if (circles && (!elevation || !polar || v.view.sweepDegrees == 360)) return true;
  return polar && v.view.sweepDegrees == 360;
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

// An antenna's gain at the cursor, in dBi and against its own peak: from its own circle of the cut where it has one,
// else from its cut at the bearing folded into 0..180 (the cut's mirror image beyond).
struct Reading {
  float dbi = 0.0f;
  float relative = 0.0f;
};
Reading readingAt(const Viewer& v, int antenna, bool elevation, int bearing) {
  if (hasOwnCircle(v, antenna, elevation)) {
    const WholeCircle circle = wholeCircleOf(v, antenna, elevation);
    const float relative = circle.relativeDb[static_cast<std::size_t>(circleSampleAt(bearing, elevation))];
    return {static_cast<float>(double(relative) + double(circle.peakDbi)), relative};
  }
  const AntennaPlot& plot = storedAntenna(v, antenna);
  const auto sample = static_cast<std::size_t>(fold(bearing) / 2 + 1);
  return {gainDbi(plot, elevation, sample), displayedCut(plot, elevation)[sample]};
}

// A number with `decimals` decimals (0, 1 or 2), right-aligned in `width` columns, as printf's "%*.*f" writes it (a
// "+" before a positive value when asked), worked out by hand: every cursor step writes sixteen of them. The value
// is a single or the difference of two, so value * 100 is exact in double and its rounding (a half to the even
// neighbour, as printf rounds the exact value) is the same.
void appendFixed(std::string& out, double value, int decimals, int width, bool plus = false) {
  const double scale = decimals == 2 ? 100.0 : decimals == 1 ? 10.0 : 1.0;
  const double units = std::nearbyint(value * scale);
  char digits[32];
  int n = 0;
  if (!(std::fabs(units) < 1e15)) {
    n = std::snprintf(digits, sizeof digits, "%.*f", decimals, value);  // far beyond any gain: printf's own
  } else {
    auto whole = static_cast<long long>(std::fabs(units));
    char reversed[24];
    int r = 0;
    for (int d = 0; d < decimals; ++d, whole /= 10) reversed[r++] = static_cast<char>('0' + whole % 10);
    if (decimals > 0) reversed[r++] = '.';
    do {
      reversed[r++] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    if (std::signbit(units) && units != 0.0)
      reversed[r++] = '-';
    else if (std::signbit(value) && units == 0.0)
      reversed[r++] = '-';  // printf writes -0.0 for a small negative
    else if (plus)
      reversed[r++] = '+';
    while (r > 0) digits[n++] = reversed[--r];
  }
  if (n < width) out.append(static_cast<std::size_t>(width - n), ' ');
  out.append(digits, static_cast<std::size_t>(n));
}

// A number in five columns with one decimal, with "+" before a positive difference; the floor of a cut (-100
// dB) and anything wider as a whole number.
void appendShortField(std::string& out, double value, bool difference) {
  const std::size_t at = out.size();
  appendFixed(out, value, 1, 5, difference);
  if (out.size() - at > 5) {
    out.resize(at);
    char text[32];
    std::snprintf(text, sizeof text, "%5.0f", value);
    out += text;
  }
}

// Draws the cursor and its read-out over the page as the base holds it, in the base's viewport and window.
void drawOverBase(Viewer& v) {
  BearingCursorBase& base = v.cursorBase;
  DisplaySurface& surface = v.surface;
  const ViewportAndWindow now = surface.viewportAndWindow();
  const ViewportAndWindow& m = base.mapping;
  surface.setViewport(m.left, m.top, m.right, m.bottom);
  if (m.hasWindow) surface.setWorldWindow(m.xmin, m.ymin, m.xmax, m.ymax);
  ViewState view = v.view;
  view.polarPlot = base.polar ? kTrue : kFalse;
  const bool full = fullCircleNow(v);
  const int bearing = displayedBearing(v, full);
  drawBearingCursor(v.plotter, view, bearing, m.ymin, m.ymax, full);
  const std::vector<std::string> lines = readOutLines(v, base.manyAntennas);
  base.firstReadOutRow = kTextRows + 1 - static_cast<int>(lines.size());
  writeFullRows(v.plotter, base.firstReadOutRow, lines);
  // The line's box: its ends' pixels (the line is drawn within the viewport).
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (base.polar) {
    const auto [x, y] = bearingCursorEnd(v.plotter, view, bearing);
    x0 = surface.mapX(0.0f), y0 = surface.mapY(0.0f), x1 = surface.mapX(x), y1 = surface.mapY(y);
  } else {
    x0 = x1 = surface.mapX(bearingCursorX(bearing, full));
    y0 = surface.mapY(m.ymin), y1 = surface.mapY(m.ymax);
  }
  base.left = std::clamp(std::min(x0, x1), m.left, m.right);
  base.right = std::clamp(std::max(x0, x1), m.left, m.right);
  base.top = std::clamp(std::min(y0, y1), m.top, m.bottom);
  base.bottom = std::clamp(std::max(y0, y1), m.top, m.bottom);
  base.drawn = true;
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
  std::string angle;
  appendFixed(angle, bearing, 0, 3);
  if (!manyAntennas) {
    const Reading reading = readingAt(v, shownAntennaIndex(v), elevation, bearing);
    std::string line = "Bearing " + angle + "\xF8: ";
    appendFixed(line, reading.dbi, 2, 6);
    line += " dBi ";
    appendFixed(line, reading.relative, 2, 6);
    line += " dB to peak";
    return {line};
  }
  // Each antenna: its number, the gain in dBi, the gain relative to its own peak, and (after the first) the
  // difference to the first antenna in dB.
  std::vector<std::string> lines(1, angle + "\xF8:");
  const bool firstHasCut = hasCut(storedAntenna(v, 0), elevation);
  const float firstGain = readingAt(v, 0, elevation, bearing).dbi;
  std::string entry;
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    entry.assign(a > 0 ? "  " : " ");
    entry += static_cast<char>('1' + a);
    if (!hasCut(plot, elevation)) {
      entry += a == 0 ? "    --    --" : "    --    --    --";
    } else {
      const Reading reading = readingAt(v, a, elevation, bearing);
      const float gain = reading.dbi;
      entry += ' ';
      appendShortField(entry, gain, false);
      entry += ' ';
      appendShortField(entry, reading.relative, false);
      if (a > 0) {
        entry += ' ';
        if (firstHasCut)
          appendShortField(entry, double(gain) - double(firstGain), true);
        else
          entry += "   --";
      }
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
  base.drawn = false;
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
  BearingCursorBase& base = v.cursorBase;
  const int shown = v.view.visiblePage;
  // The other page shows the cursor where it was: it is composed again before it is shown.
  if (shown == 1)
    v.view.firstPageStale = kTrue;
  else
    v.view.secondPageStale = kTrue;
  if (base.valid && base.page == shown && base.composition == v.compositionCount && v.surface.activePage() == shown) {
    // Only what the cursor covered is put back: its line's box and the read-out rows.
    if (base.drawn)
      v.surface.restoreActivePart(base.pixels, base.cells, base.left, base.top, base.right, base.bottom,
                                  base.firstReadOutRow, kTextRows);
    base.drawn = false;
    if (e.cursorShown) drawOverBase(v);
    return;
  }
  if (!e.cursorShown) return;  // nothing drawn, nothing to take away
  composePlot(v);
}

}  // namespace lobeview
