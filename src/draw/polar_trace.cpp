// Polar traces: the cut on display as a curve of straight segments between its 91 sampled gains.
//
// A cut holds 0 to 180 degrees only. The azimuth pattern is taken as symmetric, so its trace runs clockwise down
// the right half from the top and comes back up the left half through the mirror images, closing at the top. The
// elevation trace runs counter-clockwise over the upper half from the right; a full-circle elevation cut is closed
// through its mirror image below the horizon, a half plot ends on the left horizon.
#include "draw/polar_trace.h"

#include <array>
#include <span>

#include "draw/draw_cache.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

// A closed trace: 91 vertices one way and 90 back.
constexpr std::size_t kTraceVertices = 2 * kCutPoints - 1;

}  // namespace

// The radii and the sample angles' sines and cosines come from the drawing cache: a cut's radii change only with
// its gains, the scale and the frame, and the angles never. The vertices are worked out first and drawn as one
// run of segments.
void drawPolarAzimuthTrace(Plotter& p, const ViewState& s, const AntennaPlot& working, const PenPattern& pen) {
  const GainCut& radius = cutRadii(p, s, working.azimuthGain);
  const SampleAngles& angle = sampleAngles(p);
  std::array<float, kTraceVertices> xs, ys;
  std::size_t n = 0;
  for (int i = 2; i <= kCutPoints; ++i, ++n) {
    const float r = radius[i];
    xs[n] = static_cast<float>(double(r) * angle.sin[i]);
    ys[n] = static_cast<float>(double(r) * angle.cos[i]);
  }
  // The left half is the mirror image; each radius is the same one its gain gave on the way down.
  for (int i = kCutPoints - 1; i >= 1; --i, ++n) {
    const float r = radius[i];
    xs[n] = static_cast<float>(-double(r) * angle.sin[i]);
    ys[n] = static_cast<float>(double(r) * angle.cos[i]);
  }
  drawTraceWithPen(p, 0.0f, radius[1], std::span(xs.data(), n), std::span(ys.data(), n), pen);
}

void drawPolarElevationTrace(Plotter& p, const ViewState& s, const AntennaPlot& working, const PenPattern& pen) {
  const GainCut& radius = cutRadii(p, s, working.elevationGain);
  const SampleAngles& angle = sampleAngles(p);
  std::array<float, kTraceVertices> xs, ys;
  std::size_t n = 0;
  for (int i = 2; i <= kCutPoints; ++i, ++n) {
    const float r = radius[i];
    xs[n] = static_cast<float>(double(r) * angle.cos[i]);
    ys[n] = static_cast<float>(double(r) * angle.sin[i]);
  }
  // A full-circle cut: the lower half is the upper one reflected in the horizon; a half plot ends on the left
  // horizon.
  if (s.sweepDegrees != 180) {
    for (int i = kCutPoints - 1; i >= 1; --i, ++n) {
      const float r = radius[i];
      xs[n] = static_cast<float>(double(r) * angle.cos[i]);
      ys[n] = static_cast<float>(-double(r) * angle.sin[i]);
    }
  }
  drawTraceWithPen(p, radius[1], 0.0f, std::span(xs.data(), n), std::span(ys.data(), n), pen);
}

}  // namespace lobeview
