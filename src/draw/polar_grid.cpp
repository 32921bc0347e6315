// The polar grid and its ring labels.
//
// The background of a polar plot is made of single dots only: rings at 0, -10, -20, -30 and -40 dB, a radial line
// every 10 degrees (every third one a full dotted spoke, the others a row of tick dots every 2 dB) and, on a half
// plot, a dotted horizon. Every radius goes through radiusForGain, so the grid follows the scale in force. Rings
// run counter-clockwise from the right; spokes and ticks clockwise from the top, as the azimuth trace does.
#include "draw/polar_grid.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "draw/plot_frame.h"

namespace lobeview {

namespace {

constexpr std::int16_t kSpokeDots = 50;

struct RingLabel {
  int row;
  int column;
  std::string_view text;
};

// On elevation plots the figures run along the horizontal axis right of the centre, each near its ring's crossing;
// on azimuth plots they stand over the vertical axis above the centre.
constexpr RingLabel kHalfLogLabels[] = {{18, 43, "-40-30 -20    -10"}};
constexpr RingLabel kHalfLinearLabels[] = {{18, 46, "-40   -30   -20   -10"}};
constexpr RingLabel kElevationLogLabels[] = {{13, 43, "-40-30"}, {13, 50, "-20"}, {13, 57, "-10"}};
constexpr RingLabel kElevationLinearLabels[] = {{13, 46, "-40"}, {13, 52, "-30"}, {13, 58, "-20"}, {13, 64, "-10"}};
constexpr RingLabel kAzimuthLogLabels[] = {{6, 40, "-10"}, {9, 40, "-20"}, {11, 40, "-30"}, {12, 40, "-40"}};
constexpr RingLabel kAzimuthLinearLabels[] = {{3, 40, "-10"}, {8, 40, "-30"}};

template <std::size_t N>
void printLabels(Plotter& p, const RingLabel (&labels)[N]) {
  for (const RingLabel& label : labels) {
    p.surface.moveCursor(label.row, label.column);
    p.surface.printText(label.text, true);
  }
}

}  // namespace

void drawPolarGrid(Plotter& p, const ViewState& s) {
  for (int gainDb = 0; gainDb >= -40; gainDb -= 10)
    drawPolarRing(p, s, radiusForGain(p, s, static_cast<float>(gainDb)));
  drawPolarSpokes(p, s);
}

// Precondition: radius > 0 (radiusForGain never returns less than one pen step); sweepDegrees is 360 or 180.
void drawPolarRing(Plotter& p, const ViewState& s, float radius) {
  // An angular step of 1/radius degrees puts the dots of every ring the same distance apart along the circle.
  const float limit = static_cast<float>(s.sweepDegrees);
  const float step = static_cast<float>(1.0 / double(radius));
  const double toRadians = p.degreesToRadians;
  DisplaySurface::PointPlotter plot(p.surface);
  for (float a = 0.0f; a <= limit; a = static_cast<float>(double(a) + double(step))) {
    plot.plot(static_cast<float>(std::cos(double(a) * toRadians) * double(radius)),
              static_cast<float>(std::sin(double(a) * toRadians) * double(radius)));
  }
}

void drawPolarSpokes(Plotter& p, const ViewState& s) {
  const bool logScale = s.logScale != kFalse;
  // Spokes start at the innermost ring the scale labels: -30 dB logarithmic, -40 dB linear.
  const std::int16_t spokeInnerGain = logScale ? -30 : -40;
  const float spokeInnerRadius = radiusForGain(p, s, spokeInnerGain);
  const std::int16_t n = kSpokeDots;
  std::int16_t spokePhase = 0;
  const float spokeDotSpacing = static_cast<float>((1.0 - double(spokeInnerRadius)) / double(n - 1));
  const bool fullCircle = s.sweepDegrees == 360;
  const int firstAngle = fullCircle ? 0 : -90;
  const int lastAngle = fullCircle ? 350 : 90;

  // A tick every 2 dB between the spoke's start and 0 dB, leaving out the rings: the same radii on every spoke.
  std::array<float, 20> tickRadii;
  std::size_t tickCount = 0;
  for (int g = spokeInnerGain + 2; g <= -2; g += 2) {
    if (g == -30 || g == -20 || g == -10) continue;
    tickRadii[tickCount++] = radiusForGain(p, s, static_cast<float>(g));
  }

  DisplaySurface::PointPlotter plot(p.surface);
  for (int theta = firstAngle; theta <= lastAngle; theta += 10) {
    const float t = static_cast<float>(double(theta) * double(p.degreesToRadians));
    const double sinT = std::sin(double(t));
    const double cosT = std::cos(double(t));
    spokePhase = static_cast<std::int16_t>(spokePhase + 1);
    if (spokePhase == 4) spokePhase = 1;
    if (spokePhase == 1) {
      const float sx = static_cast<float>(sinT * double(spokeInnerRadius));
      const float sy = static_cast<float>(cosT * double(spokeInnerRadius));
      for (int k = 1; k <= n; ++k) {
        plot.plot(static_cast<float>(double(k - 1) * sinT * double(spokeDotSpacing) + double(sx)),
                  static_cast<float>(double(k - 1) * cosT * double(spokeDotSpacing) + double(sy)));
      }
    } else {
      for (std::size_t i = 0; i < tickCount; ++i) {
        const float r = tickRadii[i];
        plot.plot(static_cast<float>(sinT * double(r)), static_cast<float>(cosT * double(r)));
      }
    }
  }

  // The horizon between the two horizontal spokes of a half plot, dotted at the spokes' spacing.
  const auto baselineDotCount = static_cast<std::int16_t>(
      std::nearbyint(double(n) / (1.0 - double(spokeInnerRadius)) * 2.0 * double(spokeInnerRadius)));
  if (fullCircle) return;
  for (int k = 1; k <= baselineDotCount; ++k) {
    plot.plot(static_cast<float>(-double(spokeInnerRadius) + double(k) * double(spokeDotSpacing)), 0.0f);
  }
}

void drawPolarScaleLabels(Plotter& p, const ViewState& s) {
  const bool logScale = s.logScale != kFalse;
  if (s.sweepDegrees != 360) {
    if (logScale) {
      printLabels(p, kHalfLogLabels);
    } else {
      printLabels(p, kHalfLinearLabels);
    }
  } else if (s.elevationView != kFalse) {
    if (logScale) {
      printLabels(p, kElevationLogLabels);
    } else {
      printLabels(p, kElevationLinearLabels);
    }
  } else if (logScale) {
    printLabels(p, kAzimuthLogLabels);
  } else {
    // The linear azimuth plot labels only the -10 and -30 dB rings.
    printLabels(p, kAzimuthLinearLabels);
  }
}

}  // namespace lobeview
