// The azimuth or elevation cut of an antenna whose source holds the whole circle and whose halves differ: drawn as
// it is, not as the mirrored half of a plot file.
#pragma once

#include <span>

#include "draw/pen_style.h"
#include "draw/plotter.h"
#include "draw/view_state.h"

namespace lobeview {

// The web page's module is built with LOBEVIEW_NO_FULL_CIRCLE: it keeps no circles of its own (ViewExtras, the
// loader) and draws those its import module keeps by file (control/whole_circle.h).

// The samples of a full circle: 180 gains 2 degrees apart.
inline constexpr int kCircleSamples = 180;

// The circle's trace. gains: kCircleSamples values in dB against the plot's peak, index k at 2k degrees
// counter-clockwise from forward as seen from above. Polar: forward at the top, counter-clockwise to the left, as
// seen from above. Rectangular: the bearing from -180 (the back, at the left edge) through forward in the middle to
// 180 at the right edge, half a degree of world x per degree, so that the frame and grid stay as they are.
// pen: the solid one of a single antenna's plot unless given (the pens of a comparison). Precondition: the frame
// and world window of the plot kind are in force.
void drawFullCircleAzimuthTrace(Plotter& p, const ViewState& s, std::span<const float> gains,
                                const PenPattern& pen = kPens[0]);

// The whole elevation circle's trace. gains: kCircleSamples values in dB against the plot's peak, index k at 2k
// degrees from the forward horizon over the zenith (k = 45), the rear horizon (90) and the nadir (135). Polar: the
// forward horizon on the right, the zenith at the top, the rear horizon on the left and the nadir at the bottom, as
// the 360-degree elevation plot stands. Rectangular: -180 at the left edge (the rear horizon reached from below),
// the nadir at -90, the forward horizon in the middle, the zenith at 90 and the rear horizon at 180 on the right
// edge, half a degree of world x per degree. pen and precondition as drawFullCircleAzimuthTrace.
void drawFullCircleElevationTrace(Plotter& p, const ViewState& s, std::span<const float> gains,
                                  const PenPattern& pen = kPens[0]);

// The rectangular plot's angle line under the frame for a whole circle, -180..180 degrees, in place of the 0..180
// degree line (bearings of the azimuth circle, angles from the forward horizon of the elevation circle).
// Precondition: the rectangular scale labels have been drawn.
void drawFullCircleBearingLine(Plotter& p);

}  // namespace lobeview
