// Full-circle traces. A plot file's azimuth cut is half a turn that the viewer mirrors, and its elevation cut in free
// space the upper half mirrored below the horizon; a source that holds the whole circle and whose halves differ (an
// inverted L, a sloper, an array steered off its axis; a tilted dipole or a Yagi with its boom tilted, in free
// space) is drawn as it is, so that its real lobe is where the antenna puts it.
#include "draw/full_circle_trace.h"

#include <array>

#include "draw/draw_cache.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

// The sample angles of 0..180 degrees serve the whole circle: 2k degrees beyond 180 has the sine of 360 - 2k with
// its sign turned and the same cosine.
void drawFullCircleTrace(Plotter& p, const ViewState& s, std::span<const float> gains, const PenPattern& pen,
                         bool elevation) {
  std::array<float, kCircleSamples + 1> xs, ys;
  if (s.polarPlot != kFalse) {
    const SampleAngles& angle = sampleAngles(p);
    for (int k = 0; k <= kCircleSamples; ++k) {
      const int at = k % kCircleSamples;
      const float r = radiusForGain(p, s, gains[std::size_t(at)]);
      const bool beyond = at > kCutPoints - 1;
      const std::size_t i = std::size_t(beyond ? kCircleSamples - at + 1 : at + 1);
      const double sine = beyond ? -angle.sin[i] : angle.sin[i];
      if (elevation) {
        // From the forward horizon on the right over the zenith at the top, as the plot file's half is drawn.
        xs[std::size_t(k)] = static_cast<float>(double(r) * angle.cos[i]);
        ys[std::size_t(k)] = static_cast<float>(double(r) * sine);
      } else {
        // Counter-clockwise seen from above, with forward at the top, is to the left.
        xs[std::size_t(k)] = static_cast<float>(-double(r) * sine);
        ys[std::size_t(k)] = static_cast<float>(double(r) * angle.cos[i]);
      }
    }
  } else {
    // World x j (0..180) is the angle 2j - 180: azimuth, the bearing (clockwise), 2 (90 - j) degrees
    // counter-clockwise; elevation, 2j - 180 degrees from the forward horizon (the upper half on the right).
    for (int j = 0; j <= kCircleSamples; ++j) {
      const int from = elevation ? j - (kCutPoints - 1) : kCutPoints - 1 - j;
      const int at = (from % kCircleSamples + kCircleSamples) % kCircleSamples;
      xs[std::size_t(j)] = static_cast<float>(j);
      ys[std::size_t(j)] = gains[std::size_t(at)];
    }
  }
  drawTraceWithPen(p, xs[0], ys[0], std::span(xs).subspan(1), std::span(ys).subspan(1), pen);
}

}  // namespace

void drawFullCircleAzimuthTrace(Plotter& p, const ViewState& s, std::span<const float> gains, const PenPattern& pen) {
  drawFullCircleTrace(p, s, gains, pen, false);
}

void drawFullCircleElevationTrace(Plotter& p, const ViewState& s, std::span<const float> gains, const PenPattern& pen) {
  drawFullCircleTrace(p, s, gains, pen, true);
}

// The old line's figures end 8 columns apart from column 7 on, each with its degree sign after it; here they are the
// bearings -140 to 180 every 40 degrees, and the left end (the back, -180) is left unlabelled where "Azim" stands.
constexpr char kBearingLine[] =
    "     -140\xF8   -100\xF8    -60\xF8    -20\xF8     20\xF8     60\xF8    100\xF8    140\xF8    180\xF8";
static_assert(sizeof kBearingLine - 1 == 74, "the bearing line covers the angle line, columns 7 to 80");

void drawFullCircleBearingLine(Plotter& p) {
  p.surface.moveCursor(23, 7);
  p.surface.printText(kBearingLine, true);
}

}  // namespace lobeview
