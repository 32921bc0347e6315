// The azimuth cut of an antenna whose source holds the whole circle and whose halves differ: drawn as it is, not
// as the mirrored half of a plot file.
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

// The rectangular plot's bearing line under the frame, in place of the 0..180 degree line. Precondition: the
// rectangular scale labels have been drawn.
void drawFullCircleBearingLine(Plotter& p);

}  // namespace lobeview
