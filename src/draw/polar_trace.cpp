// Polar traces: the cut on display as a curve of straight segments between its 91 sampled gains.
//
// A cut holds 0 to 180 degrees only. The azimuth pattern is taken as symmetric, so its trace runs clockwise down
// the right half from the top and comes back up the left half through the mirror images, closing at the top. The
// elevation trace runs counter-clockwise over the upper half from the right; a full-circle elevation cut is closed
// through its mirror image below the horizon, a half plot ends on the left horizon.
#include <cmath>

#include "control/viewer.h"
#include "draw/draw_branches.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

// The angle of sample i, 2 degrees apart from 0.
float sampleAngle(const Viewer& v, int i) {
  return static_cast<float>(double(i - 1) * double(v.degreesToRadians) * 2.0);
}

}  // namespace

void drawPolarAzimuthTrace(Viewer& v) {
  const GainCut& gain = v.working.azimuthGain;
  for (int i = 1; i <= kCutPoints; ++i) {
    const float r = radiusForGain(v, gain[i]);
    const double a = sampleAngle(v, i);
    if (i == 1) {
      penMoveTo(v, 0.0f, r);
    } else {
      penLineTo(v, static_cast<float>(double(r) * std::sin(a)), static_cast<float>(double(r) * std::cos(a)));
    }
  }
  // The left half is the mirror image; each radius is taken again from its gain.
  for (int i = kCutPoints - 1; i >= 1; --i) {
    const float r = radiusForGain(v, gain[i]);
    const double a = sampleAngle(v, i);
    penLineTo(v, static_cast<float>(-double(r) * std::sin(a)), static_cast<float>(double(r) * std::cos(a)));
  }
}

void drawPolarElevationTrace(Viewer& v) {
  const GainCut& gain = v.working.elevationGain;
  for (int i = 1; i <= kCutPoints; ++i) {
    const float r = radiusForGain(v, gain[i]);
    const double a = sampleAngle(v, i);
    if (i == 1) {
      penMoveTo(v, r, 0.0f);
    } else {
      penLineTo(v, static_cast<float>(double(r) * std::cos(a)), static_cast<float>(double(r) * std::sin(a)));
    }
  }
  if (v.view.sweepDegrees == 180) return;
  // A full-circle cut: the lower half is the upper one reflected in the horizon.
  for (int i = kCutPoints - 1; i >= 1; --i) {
    const float r = radiusForGain(v, gain[i]);
    const double a = sampleAngle(v, i);
    penLineTo(v, static_cast<float>(double(r) * std::cos(a)), static_cast<float>(-double(r) * std::sin(a)));
  }
}

}  // namespace lobeview
