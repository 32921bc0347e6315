// The overlay and the difference view: every antenna on one plot.
//
// The overlay draws each antenna's displayed cut in its own pen (pen_style.h), each lowered by its distance to the
// strongest antenna's peak in that cut, as N lowers a pair: so the solid first antenna lights exactly the pixels of
// its own plot in relative gain. The legend and the polar bearings are written before the traces and the scale
// labels after them, as on every plot. The difference view plots each antenna's gain minus the first antenna's on
// the rectangular frame with a symmetric scale that holds the largest difference.
#include "control/comparison_views.h"

#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "control/bearing_cursor.h"
#include "control/viewer.h"
#include "control/whole_circle.h"
#include "draw/comparison_marks.h"
#include "draw/difference_plot.h"
#include "draw/full_circle_trace.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

bool hasCut(const AntennaPlot& plot, bool elevation) { return !elevation || !plot.elevationHeader.empty(); }

// The peak an antenna is shown with in the cut: a circle's own where the antenna has one.
float peakOf(const Viewer& v, int antenna, bool elevation) { return peakShownOf(v, antenna, elevation); }

// The legend's entries, one per antenna (the first antennaCount of them).
std::array<LegendEntry, kMaxAntennas> legendEntries(const Viewer& v, bool elevation) {
  std::array<LegendEntry, kMaxAntennas> entries;
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    entries[static_cast<std::size_t>(a)] = {plot.headerLine1, peakOf(v, a, elevation), hasCut(plot, elevation)};
  }
  return entries;
}

// The cut's gains lowered by the overlay's offset, rounded as composePlot rounds them.
GainCut loweredCut(const AntennaPlot& plot, bool elevation, float offset) {
  AntennaPlot lowered;
  if (elevation) {
    lowered.elevationGain = plot.elevationGain;
    lowerGains(lowered, 0.0f, offset);
    return lowered.elevationGain;
  }
  lowered.azimuthGain = plot.azimuthGain;
  lowerGains(lowered, offset, 0.0f);
  return lowered.azimuthGain;
}

// An antenna's whole circle of the cut lowered by the overlay's offset, rounded as its cut would be.
std::array<float, kCircleSamples> loweredCircle(const Viewer& v, int antenna, float offset, bool elevation) {
  const WholeCircle circle = wholeCircleOf(v, antenna, elevation);
  std::array<float, kCircleSamples> lowered;
  for (std::size_t k = 0; k < lowered.size(); ++k)
    lowered[k] = static_cast<float>(double(circle.relativeDb[k]) - double(offset));
  return lowered;
}

// The sweep of the overlay's polar elevation plot: the first antenna with an elevation cut decides it.
std::int16_t elevationSweep(const Viewer& v) {
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    if (plot.elevationHeader.empty()) continue;
    const char kind = plot.headerLine2.empty() ? '\0' : plot.headerLine2.front();
    return (kind == 'f' || kind == 'F') ? 360 : 180;
  }
  return 180;
}

const std::string& captionOf(const AntennaPlot& plot, bool elevation) {
  return elevation ? plot.elevationHeader : plot.headerLine4;
}

bool composeOverlay(Viewer& v, bool elevation) {
  Plotter& p = v.plotter;
  ViewState& s = v.view;
  s.sweepDegrees = elevation ? elevationSweep(v) : 360;
  setPlotWindow(p, s);
  drawGrid(p, s);
  const std::array<LegendEntry, kMaxAntennas> entries = legendEntries(v, elevation);
  const int count = v.antennaCount;
  drawLegend(p, s, std::span(entries).first(static_cast<std::size_t>(count)));
  if (s.polarPlot != kFalse) drawBearingLabels(p, s, legendPlace(s, count), count);
  const std::array<float, kMaxAntennas> offsets = overlayOffsets(v, elevation);
  // Where an antenna has its own circle of the cut, it is drawn all round; on the rectangular plot the frame is then
  // the whole circle's, and every other antenna is drawn there as its cut and the cut's mirror image. A polar
  // elevation plot that sweeps 180 degrees shows the upper halves alone.
  const bool circles = anyOwnCircle(v, elevation) && (!elevation || s.polarPlot == kFalse || s.sweepDegrees == 360);
  AntennaPlot traced;
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    if (!hasCut(plot, elevation)) continue;
    const float offset = offsets[static_cast<std::size_t>(a)];
    if (circles && (s.polarPlot == kFalse || hasOwnCircle(v, a, elevation))) {
      const std::array<float, kCircleSamples> lowered = loweredCircle(v, a, offset, elevation);
      if (elevation)
        drawFullCircleElevationTrace(p, s, lowered, kPens[a]);
      else
        drawFullCircleAzimuthTrace(p, s, lowered, kPens[a]);
    } else if (elevation) {
      traced.elevationGain = loweredCut(plot, elevation, offset);
      drawElevationTrace(p, s, traced, kPens[a]);
    } else {
      traced.azimuthGain = loweredCut(plot, elevation, offset);
      drawAzimuthTrace(p, s, traced, kPens[a]);
    }
  }
  drawScaleLabels(p, s);
  if (circles && s.polarPlot == kFalse) drawFullCircleBearingLine(p);
  const std::string& caption = captionOf(storedAntenna(v, 0), elevation);
  if (s.polarPlot != kFalse) {
    p.surface.moveCursor(23, 1);
    p.surface.printText(caption, false);
  } else {
    const std::string title = "Overlay of " + std::to_string(v.antennaCount) + ": " + caption;
    p.surface.moveCursor(1, std::max(1, 7 + (72 - static_cast<int>(title.size())) / 2));
    p.surface.printText(title.substr(0, 80), false);
  }
  return true;
}

bool composeDifference(Viewer& v, bool elevation) {
  Plotter& p = v.plotter;
  ViewState rectangular = v.view;
  rectangular.polarPlot = kFalse;
  // With an antenna's own circle of the cut the differences go all round, on the whole circle's frame.
  const bool circles = anyOwnCircle(v, elevation);
  std::array<GainCut, kMaxAntennas> differences;
  std::array<CircleDifference, kMaxAntennas> circleDifferences;
  float largest = 0.0f;
  for (int a = 1; a < v.antennaCount; ++a) {
    std::span<float> difference;
    if (circles) {
      circleDifferences[static_cast<std::size_t>(a)] = circleDifferenceToFirst(v, a, elevation);
      difference = circleDifferences[static_cast<std::size_t>(a)];
    } else {
      differences[static_cast<std::size_t>(a)] = differenceToFirst(v, a, elevation);
      difference = std::span(differences[static_cast<std::size_t>(a)]).subspan(1);
    }
    for (const float d : difference)
      if (std::fabs(d) > largest) largest = std::fabs(d);  // NaN is never larger
  }
  const float scale = differenceScaleDb(largest);
  useDifferenceFrame(p, scale);
  drawDifferenceGrid(p, scale);
  const std::array<LegendEntry, kMaxAntennas> entries = legendEntries(v, elevation);
  drawLegend(p, rectangular, std::span(entries).first(static_cast<std::size_t>(v.antennaCount)));
  for (int a = 1; a < v.antennaCount; ++a) {
    if (circles)
      drawDifferenceRuns(p, circleDifferences[static_cast<std::size_t>(a)], 1.0f, kPens[a]);
    else
      drawDifferenceTrace(p, differences[static_cast<std::size_t>(a)], kPens[a]);
  }
  const AntennaPlot& first = storedAntenna(v, 0);
  drawDifferenceLabels(p, rectangular, scale, "Gain minus " + first.headerLine1.substr(0, 40) + ", dB");
  if (circles) drawFullCircleBearingLine(p);
  return true;
}

}  // namespace

std::array<float, kMaxAntennas> overlayOffsets(const Viewer& v, bool elevation) {
  bool any = false;
  float strongest = 0.0f;
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    if (!hasCut(plot, elevation)) continue;
    const float peak = peakOf(v, a, elevation);
    if (!any || peak > strongest) strongest = peak;
    any = true;
  }
  std::array<float, kMaxAntennas> offsets{};
  for (int a = 0; a < v.antennaCount; ++a) {
    const AntennaPlot& plot = storedAntenna(v, a);
    if (hasCut(plot, elevation)) offsets[static_cast<std::size_t>(a)] = strongest - peakOf(v, a, elevation);
  }
  return offsets;
}

GainCut differenceToFirst(const Viewer& v, int antenna, bool elevation) {
  GainCut difference;
  difference.fill(std::numeric_limits<float>::quiet_NaN());
  const AntennaPlot& first = storedAntenna(v, 0);
  const AntennaPlot& other = storedAntenna(v, antenna);
  if (!hasCut(first, elevation) || !hasCut(other, elevation)) return difference;
  const std::array<float, kMaxAntennas> offsets = overlayOffsets(v, elevation);
  const GainCut firstDrawn = loweredCut(first, elevation, offsets[0]);
  const GainCut otherDrawn = loweredCut(other, elevation, offsets[static_cast<std::size_t>(antenna)]);
  const GainCut& firstCut = elevation ? first.elevationGain : first.azimuthGain;
  const GainCut& otherCut = elevation ? other.elevationGain : other.azimuthGain;
  const double firstPeak = elevation ? first.elevationPeakDb : first.azimuthPeakDb;
  const double otherPeak = elevation ? other.elevationPeakDb : other.azimuthPeakDb;
  const float cutoff = v.view.cutoffDb;
  for (std::size_t i = 1; i <= static_cast<std::size_t>(kCutPoints); ++i) {
    if (firstDrawn[i] < cutoff || otherDrawn[i] < cutoff) continue;
    // The gains in dBi, each a single as the read-out gives it, then their difference.
    const auto firstDbi = static_cast<float>(double(firstCut[i]) + firstPeak);
    const auto otherDbi = static_cast<float>(double(otherCut[i]) + otherPeak);
    difference[i] = static_cast<float>(double(otherDbi) - double(firstDbi));
  }
  return difference;
}

CircleDifference circleDifferenceToFirst(const Viewer& v, int antenna, bool elevation) {
  CircleDifference difference;
  difference.fill(std::numeric_limits<float>::quiet_NaN());
  if (elevation && (!hasCut(storedAntenna(v, 0), true) || !hasCut(storedAntenna(v, antenna), true))) return difference;
  const std::array<float, kMaxAntennas> offsets = overlayOffsets(v, elevation);
  const WholeCircle first = wholeCircleOf(v, 0, elevation), other = wholeCircleOf(v, antenna, elevation);
  const float cutoff = v.view.cutoffDb;
  for (int j = 0; j <= kCircleSamples; ++j) {
    const auto k = static_cast<std::size_t>(circleSampleAtColumn(j, elevation));
    const auto firstDrawn = static_cast<float>(double(first.relativeDb[k]) - double(offsets[0]));
    const auto otherDrawn =
        static_cast<float>(double(other.relativeDb[k]) - double(offsets[static_cast<std::size_t>(antenna)]));
    if (firstDrawn < cutoff || otherDrawn < cutoff) continue;
    // The gains in dBi, each a single as the read-out gives it, then their difference.
    const auto firstDbi = static_cast<float>(double(first.relativeDb[k]) + double(first.peakDbi));
    const auto otherDbi = static_cast<float>(double(other.relativeDb[k]) + double(other.peakDbi));
    difference[static_cast<std::size_t>(j)] = static_cast<float>(double(otherDbi) - double(firstDbi));
  }
  return difference;
}

// Precondition: as composePlot.
bool composeComparisonView(Viewer& v) {
  ++v.compositionCount;
  // Neither page holds one antenna's plot now: each is composed again before it is shown alone.
  v.view.firstPageStale = kTrue;
  v.view.secondPageStale = kTrue;
  clearPlotPage(v.plotter);
  const bool elevation = v.view.elevationView != kFalse;
  if (v.extras.difference && v.antennaCount >= 2) return composeDifference(v, elevation);
  return composeOverlay(v, elevation);
}

}  // namespace lobeview
