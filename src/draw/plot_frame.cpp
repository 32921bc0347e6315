// Plot frames, gain scales and the pen: everything the grids, traces and labels draw through.
//
// A plot is drawn inside one of two fixed pixel rectangles (the polar and the rectangular frame) in world
// coordinates chosen for the plot kind: a unit circle for polar plots, degrees across and dB up for rectangular
// ones. The pen turns a trace into single points, one pen step (a little under one pixel) apart along the
// segment's major axis, so that a dotted-looking line never has gaps and never sets a pixel twice in a row.
//
// Every quantity here is a single. Each formula is taken in double from the singles and rounded once where its
// result is stored or passed on; the pen's cursor is stored at every step, so it rounds at every addition. That is
// what keeps every dot on the pixel it has always been on.
#include "draw/plot_frame.h"

#include <cmath>

#include "draw/pen_style.h"
#include "draw/plotter.h"
#include "draw/view_state.h"

namespace lobeview {

namespace {

// The pen stops a little short of a whole pixel, so that rounding never skips one.
constexpr float kPenStepFraction = 0.995f;

double sgn(float value) { return value > 0.0f ? 1.0 : (value < 0.0f ? -1.0 : 0.0); }

// How often the pen looks whether the rest of a segment can still be seen: often enough that a segment into a
// deep null stops within a few pixel rows of the frame's edge, seldom enough to cost nothing on the way.
constexpr int kOutsideCheckSteps = 8;

}  // namespace

void selectFrame(Plotter& p, const ViewState& s) {
  if (s.polarPlot != kFalse) {
    usePolarFrame(p);
  } else {
    useRectangularFrame(p, s);
  }
}

void usePolarFrame(Plotter& p) {
  PlotFrame& f = p.frame;
  f.left = kPolarFrame.left;
  f.right = kPolarFrame.right;
  f.top = kPolarFrame.top;
  f.bottom = kPolarFrame.bottom;
  f.worldWidth = kPolarWorldWidth;
  f.worldHeight = kPolarWorldWidth;
  applyFrame(p);
}

void useRectangularFrame(Plotter& p, const ViewState& s) {
  PlotFrame& f = p.frame;
  f.left = kRectangularFrame.left;
  f.right = kRectangularFrame.right;
  f.top = kRectangularFrame.top;
  f.bottom = kRectangularFrame.bottom;
  f.worldWidth = kRectangularWorldWidth;
  f.worldHeight = -s.cutoffDb;  // the cutoff is always negative
  applyFrame(p);
}

// Precondition: the frame's corners and world extent are set (usePolarFrame or useRectangularFrame).
void applyFrame(Plotter& p) {
  PlotFrame& f = p.frame;
  f.spanX = static_cast<float>(f.right - f.left);
  f.spanY = static_cast<float>(f.bottom - f.top);
  f.stepX = static_cast<float>(double(kPenStepFraction) * double(f.worldWidth) / double(f.spanX));
  f.stepY = static_cast<float>(double(kPenStepFraction) * double(f.worldHeight) / double(f.spanY));
  p.surface.setViewport(f.left, f.top, f.right, f.bottom);
}

// Precondition: the graphics mode is in force and a frame has been selected.
void clearPlotPage(Plotter& p) {
  // The whole page is cleared, text rows above and below the frame included; the world window stays as it was.
  p.surface.setViewport(0, 0, kPageWidth - 1, kPageHeight - 1);
  p.surface.clearPage();
  p.surface.setViewport(p.frame.left, p.frame.top, p.frame.right, p.frame.bottom);
}

// Precondition: for a polar plot, sweepDegrees holds the sweep of the plot about to be drawn.
void setPlotWindow(Plotter& p, const ViewState& s) {
  if (s.polarPlot == kFalse) {
    p.surface.setWorldWindow(0.0f, s.cutoffDb, 180.0f, 0.0f);
  } else if (s.sweepDegrees == 180) {
    // The half plot: the centre sits 0.65 above the bottom edge, leaving room for the labels under the horizon.
    p.surface.setWorldWindow(-1.0f, -0.65f, 1.0f, 1.35f);
  } else {
    p.surface.setWorldWindow(-1.0f, -1.0f, 1.0f, 1.0f);
  }
}

// Precondition: the polar frame is in force; its x step is the floor.
float radiusForGain(const Plotter& p, const ViewState& s, float gainDb) {
  float radius;
  if (s.logScale != kFalse) {
    // 10^(dB/40): the radius loses 0.891 of itself per 2 dB.
    radius = static_cast<float>(1.0 / std::pow(10.0, -double(gainDb) / 40.0));
  } else {
    // 1 + dB/50: 0.2 of the radius per 10 dB, nothing left at -50 dB.
    radius = static_cast<float>(1.0 + double(gainDb) / 50.0);
  }
  // Deep nulls land one pen step beside the centre, never on it or beyond it.
  if (radius < p.frame.stepX) radius = p.frame.stepX;
  return radius;
}

void penMoveTo(Plotter& p, float x, float y) {
  p.frame.penX = x;
  p.frame.penY = y;
  p.surface.plotPoint(x, y);
}

namespace {

// Segments whose every point is known to lie in the viewport are stepped without looking at each point, and those
// whose every point is known to lie beyond one edge of it are not stepped at all (their points light nothing; the
// cursor ends on the end point either way). That is known when both ends lie a quarter pixel inside the viewport,
// or a quarter pixel beyond the same edge, and the frame's mapping keeps every rounding of the stepping far below
// a quarter pixel near the viewport:
// - near the viewport a world coordinate maps within 2^17 pixels of the origin of world coordinates (the window's
//   corner lies within 2^16 of it), so a single's spacing there is below 2^-6 of a pixel: the major coordinate,
//   which never passes the segment's end by more than that spacing, and the other one, rounded to a single at every
//   point, stray a hundredth of a pixel at most; the slope's own rounding adds a few millionths of the segment.
//   Farther out the spacing grows with the distance, but stays below a millionth of it;
// - the pen steps are at least a sixteenth of a pixel, far above that spacing, so the cursor always moves, and
//   their pixel sizes are within four times of each other, so that the slope multiplies the major coordinate's
//   overshoot by at most four.
// The points then lie within a quarter pixel of the box of the two ends (or beyond the edge both ends are beyond):
// in the viewport, the rest of a segment can never be beyond an edge, and the cursor never stops.
struct PenShortcut {
  enum : unsigned { kInside = 1, kBeyondLeft = 2, kBeyondRight = 4, kBeyondTop = 8, kBeyondBottom = 16 };
  bool frameAllows = false;
  double lowX = 0, highX = 0, lowY = 0, highY = 0;  // offsets a quarter pixel inside the viewport
  double beyondX = 0, beyondY = 0;                  // a quarter pixel beyond its right and bottom edges

  explicit PenShortcut(const pixel_mapping::PointMap& map, float stepX, float stepY) {
    const double stepPixelsX = std::fabs(double(stepX) * double(map.factorX));
    const double stepPixelsY = std::fabs(double(stepY) * double(map.factorY));
    frameAllows = std::fabs(double(map.originX) * double(map.factorX)) <= 0x1p16 &&
                  std::fabs(double(map.originY) * double(map.factorY)) <= 0x1p16 && stepPixelsX >= 0x1p-4 &&
                  stepPixelsY >= 0x1p-4 && stepPixelsX <= 4.0 * stepPixelsY && stepPixelsY <= 4.0 * stepPixelsX;
    lowX = lowY = -0.25;
    highX = map.lastInsideX - 0.25;
    highY = map.lastInsideY - 0.25;
    beyondX = map.lastInsideX + 0.25;
    beyondY = map.lastInsideY + 0.25;
  }
  // Where the world point lies: kInside a quarter pixel inside the viewport, one of the kBeyond codes a quarter
  // pixel beyond that edge (and within 2^40 pixels of it), else 0 (near an edge, NaN, or a frame that does not allow
  // the shortcut).
  unsigned place(const pixel_mapping::PointMap& map, float x, float y) const {
    if (!frameAllows) return 0;
    const double fx = (double(x) - double(map.originX)) * double(map.factorX);
    const double fy = (double(map.originY) - double(y)) * double(map.factorY);
    constexpr double kFar = 0x1p40;
    if (fx >= lowX && fx <= highX && fy >= lowY && fy <= highY) return kInside;
    return (fx < -0.75 && fx > -kFar ? kBeyondLeft : 0u) | (fx > beyondX && fx < kFar ? kBeyondRight : 0u) |
           (fy < -0.75 && fy > -kFar ? kBeyondTop : 0u) | (fy > beyondY && fy < kFar ? kBeyondBottom : 0u);
  }
};

// What the pen does between the ends of a segment.
enum class PenStepping { look, inside, beyond };

PenStepping steppingBetween(unsigned from, unsigned to) {
  if ((from & to & PenShortcut::kInside) != 0) return PenStepping::inside;
  if ((from & to & ~unsigned{PenShortcut::kInside}) != 0) return PenStepping::beyond;
  return PenStepping::look;
}

// The points between the ends of a segment: along the major axis from start towards end, `step` at a time, while a
// whole step size is left; the other coordinate follows from the pen's position at entry (fromMajor, fromMinor) and
// the slope. AlongY: y is the major axis. inside: every point is known to lie in the viewport (PenShortcut).
template <bool AlongY, typename Plot>
void stepAlong(Plot& plot, bool inside, float start, float end, float stepSize, float step, double fromMajor,
               double fromMinor, double slope) {
  const auto minorOf = [&](float cur) { return static_cast<float>(fromMinor + (double(cur) - fromMajor) * slope); };
  const auto stepsLeft = [&](float cur) {
    return std::fabs(static_cast<float>(double(end) - double(cur))) >= stepSize;
  };
  float cur = start;
  if (inside) {
    while (stepsLeft(cur)) {
      cur = static_cast<float>(double(cur) + double(step));
      if constexpr (AlongY) {
        plot.plotInside(minorOf(cur), cur);
      } else {
        plot.plotInside(cur, minorOf(cur));
      }
    }
    return;
  }
  const pixel_mapping::PointMap& map = plot.map();
  for (int n = 1; stepsLeft(cur); ++n) {
    const float next = static_cast<float>(double(cur) + double(step));
    if (next == cur) break;  // see penSegment: a cursor that no longer moves
    cur = next;
    if constexpr (AlongY) {
      plot.plot(minorOf(cur), cur);
      if (n % kOutsideCheckSteps == 0 && map.beyondSameRowEdge(cur, end)) break;
    } else {
      plot.plot(cur, minorOf(cur));
      if (n % kOutsideCheckSteps == 0 && map.beyondSameColumnEdge(cur, end)) break;
    }
  }
}

// The points of one segment from the pen to (x, y), its end included.
template <typename Plot>
void penSegment(Plot& plot, PenStepping stepping, float stepX, float stepY, float penX, float penY, float x, float y) {
  if (stepping == PenStepping::beyond) {
    plot.plot(x, y);  // lights nothing, and leaves the cursor there
    return;
  }
  const bool inside = stepping == PenStepping::inside;
  const float dx = static_cast<float>(double(x) - double(penX));
  const float dy = static_cast<float>(double(y) - double(penY));
  const float stepsY = static_cast<float>(double(dy) / double(stepY));
  const float stepsX = static_cast<float>(double(dx) / double(stepX));

  if (std::fabs(stepsY) > std::fabs(stepsX)) {
    // Steps along y; the x of every point is taken afresh from the pen position at entry.
    const float slope = static_cast<float>(double(dx) / double(dy));
    const float step = static_cast<float>(sgn(dy) * double(stepY));
    stepAlong<true>(plot, inside, penY, y, stepY, step, penY, penX, slope);
  } else if (dx != 0.0f) {
    // Steps along x, ties included.
    const float slope = static_cast<float>(double(dy) / double(dx));
    const float step = static_cast<float>(sgn(dx) * double(stepX));
    stepAlong<false>(plot, inside, penX, x, stepX, step, penX, penY, slope);
  }
  // (dx and dy both 0: a segment to the pen's own position has no points between its ends.)
  //
  // Two ends to the stepping besides reaching the end point, neither of which changes a pixel of any plot:
  // - The rest of the segment lies beyond an edge of the viewport, where plotPoint draws nothing (a gain below the
  //   cutoff, an infinite end point).
  // - The cursor no longer moves: a step below half a single's spacing at the cursor is lost in the rounding.
  //   Relative gain can lower a cut by as much as a single holds; at a -50 dB cutoff the 0.18 dB step is lost
  //   beyond 4.2 * 10^6 dB, some 80,000 window heights below the plot (at any cutoff more than 40,000), where a
  //   segment (100 dB at most) has nothing to show. A frame never selected has steps of 0 and stops here too.
  //   Only the end point is plotted.
  if (inside) {
    plot.plotInside(x, y);
  } else {
    plot.plot(x, y);
  }
}

// A PointPlotter that lights only the points its pen pattern lights (the pens of a comparison, pen_style.h).
class PatternedPlotter {
 public:
  // The phase is counted within the pattern (0..length - 1), so that each point costs a shift, not a division.
  PatternedPlotter(DisplaySurface::PointPlotter& plot, const PenPattern& pen, unsigned phase)
      : plot_(plot), bits_(pen.bits), length_(static_cast<unsigned>(pen.length)), count_(phase), at_(phase % length_) {}
  void plot(float x, float y) {
    if (lights()) plot_.plot(x, y);
  }
  void plotInside(float x, float y) {
    if (lights()) plot_.plotInside(x, y);
  }
  const pixel_mapping::PointMap& map() const { return plot_.map(); }
  unsigned phase() const { return count_; }

 private:
  bool lights() {
    const bool lit = ((bits_ >> at_) & 1u) != 0;
    if (++at_ == length_) at_ = 0;
    ++count_;
    return lit;
  }

  DisplaySurface::PointPlotter& plot_;
  const std::uint32_t bits_;
  const unsigned length_;
  unsigned count_;  // points so far in the trace
  unsigned at_;     // count_ mod length_
};

// The segments of a trace from the pen through every (xs[i], ys[i]), each point given to plot.
template <typename Plot>
void penSegmentsTo(Plot& plot, PlotFrame& f, std::span<const float> xs, std::span<const float> ys) {
  // The pen and its steps as locals: the points go into page memory, which the compiler must otherwise assume
  // may hold them.
  float penX = f.penX, penY = f.penY;
  const float stepX = f.stepX, stepY = f.stepY;
  const PenShortcut shortcut(plot.map(), stepX, stepY);
  unsigned from = shortcut.place(plot.map(), penX, penY);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const unsigned to = shortcut.place(plot.map(), xs[i], ys[i]);
    penSegment(plot, steppingBetween(from, to), stepX, stepY, penX, penY, xs[i], ys[i]);
    penX = xs[i];
    penY = ys[i];
    from = to;
  }
  f.penX = penX;
  f.penY = penY;
}

}  // namespace

// Precondition: a frame has been selected (its pen steps are set) and the trace began with penMoveTo.
void penLineTo(Plotter& p, float x, float y) { penLinesTo(p, std::span(&x, 1), std::span(&y, 1)); }

// One PointPlotter for every segment: the mapping and the page are taken once for the whole run.
void penLinesTo(Plotter& p, std::span<const float> xs, std::span<const float> ys) {
  DisplaySurface::PointPlotter plot(p.surface);
  penSegmentsTo(plot, p.frame, xs, ys);
}

// The same points as penLinesTo, each lit where the pen's pattern lights it: the solid pen's trace is penLinesTo's.
void penLinesToWithPen(Plotter& p, std::span<const float> xs, std::span<const float> ys, const PenPattern& pen,
                       unsigned& phase) {
  DisplaySurface::PointPlotter plot(p.surface);
  PatternedPlotter patterned(plot, pen, phase);
  penSegmentsTo(patterned, p.frame, xs, ys);
  phase = patterned.phase();
}

void drawTraceWithPen(Plotter& p, float x0, float y0, std::span<const float> xs, std::span<const float> ys,
                      const PenPattern& pen) {
  if (pen.length == 1) {
    penMoveTo(p, x0, y0);
    penLinesTo(p, xs, ys);
    return;
  }
  // The first point is the pattern's point 0: lit or dark as the pattern has it, the pen there either way.
  unsigned phase = 0;
  p.frame.penX = x0;
  p.frame.penY = y0;
  if (penLights(pen, phase++)) p.surface.plotPoint(x0, y0);
  penLinesToWithPen(p, xs, ys, pen, phase);
}

}  // namespace lobeview
