// Polar traces: the cut on display as a curve of straight segments between its 91 sampled gains.
//
// A cut holds 0 to 180 degrees only. The azimuth pattern is taken as symmetric, so its trace runs clockwise down
// the right half from the top and comes back up the left half through the mirror images, closing at the top. The
// elevation trace runs counter-clockwise over the upper half from the right; a full-circle elevation cut is closed
// through its mirror image below the horizon, a half plot ends on the left horizon.
#include "draw/polar_trace.h"

#include "draw/draw_cache.h"
#include "draw/plot_frame.h"

namespace lobeview {

// The radii and the sample angles' sines and cosines come from the drawing cache: a cut's radii change only with
// its gains, the scale and the frame, and the angles never.
void drawPolarAzimuthTrace(Plotter& p, const ViewState& s, const AntennaPlot& working) {
  const GainCut& radius = cutRadii(p, s, working.azimuthGain);
  const SampleAngles& angle = sampleAngles(p);
  for (int i = 1; i <= kCutPoints; ++i) {
    const float r = radius[i];
    if (i == 1) {
      penMoveTo(p, 0.0f, r);
    } else {
      penLineTo(p, static_cast<float>(double(r) * angle.sin[i]), static_cast<float>(double(r) * angle.cos[i]));
    }
  }
  // The left half is the mirror image; each radius is the same one its gain gave on the way down.
  for (int i = kCutPoints - 1; i >= 1; --i) {
    const float r = radius[i];
    penLineTo(p, static_cast<float>(-double(r) * angle.sin[i]), static_cast<float>(double(r) * angle.cos[i]));
  }
}

void drawPolarElevationTrace(Plotter& p, const ViewState& s, const AntennaPlot& working) {
  const GainCut& radius = cutRadii(p, s, working.elevationGain);
  const SampleAngles& angle = sampleAngles(p);
  for (int i = 1; i <= kCutPoints; ++i) {
    const float r = radius[i];
    if (i == 1) {
      penMoveTo(p, r, 0.0f);
    } else {
      penLineTo(p, static_cast<float>(double(r) * angle.cos[i]), static_cast<float>(double(r) * angle.sin[i]));
    }
  }
  if (s.sweepDegrees == 180) return;
  // A full-circle cut: the lower half is the upper one reflected in the horizon.
  for (int i = kCutPoints - 1; i >= 1; --i) {
    const float r = radius[i];
    penLineTo(p, static_cast<float>(double(r) * angle.cos[i]), static_cast<float>(-double(r) * angle.sin[i]));
  }
}

}  // namespace lobeview
