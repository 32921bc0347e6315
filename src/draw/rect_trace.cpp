// Rectangular traces: gain in dB against angle, 91 vertices 2 degrees apart from 0 to 180, no mirroring.
//
// Gains below the cutoff fall under the frame; their points are clipped away, so a segment to such a gain is
// drawn down to the bottom edge and the trace resumes where the gains climb back.
#include "draw/rect_trace.h"

#include <array>
#include <span>

#include "draw/pen_style.h"
#include "draw/plot_frame.h"

namespace lobeview {

void drawRectangularTrace(Plotter& p, const GainCut& gain, const PenPattern& pen) {
  std::array<float, kCutPoints - 1> angles;
  for (int i = 2; i <= kCutPoints; ++i) angles[static_cast<std::size_t>(i - 2)] = static_cast<float>(2 * i - 2);
  drawTraceWithPen(p, 0.0f, gain[1], angles, std::span(gain).subspan(2), pen);
}

}  // namespace lobeview
