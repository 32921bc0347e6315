// What the drawing code keeps from one composition to the next, so that a recomposition does not work out again
// what cannot have changed: the pixels of each grid, the polar radii of each cut, and the sine and cosine of the
// 91 sample angles.
//
// Everything here is computed by the very code that draws without it, and every entry is keyed by all that decides
// its contents, so a page composed from the cache is byte for byte the page composed without it. The cache belongs
// to one Plotter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

struct Plotter;
struct ViewState;

// Everything that decides the pixels of a grid. A polar grid follows the scale, the sweep, the frame's x step (the
// floor of every radius) and pi/180; a rectangular one the cutoff alone. Both follow the viewport and world window.
// Fields the grid of the kind does not read are left at 0.
struct GridKey {
  bool polar = false;
  std::int16_t logScale = 0;
  std::int16_t sweepDegrees = 0;
  float stepX = 0;
  float degreesToRadians = 0;
  float cutoffDb = 0;
  ViewportAndWindow mapping;
};

struct RecordedGrid {
  GridKey key;
  std::vector<LitByte> pixels;     // the bytes the grid lit on a blank page, in page order
  float cursorX = 0, cursorY = 0;  // where the grid left the graphics cursor
  std::uint64_t lastUse = 0;       // 0: the slot is empty
};

struct CutRadii {
  bool logScale = false;
  float stepX = 0;
  GainCut gains{};
  GainCut radii{};            // radiusForGain of each gain, indices 1..91
  std::uint64_t lastUse = 0;  // 0: the slot is empty
};

// std::sin and std::cos of the angle of each sample i (1..91), (i - 1) * 2 degrees, taken as a single in radians.
struct SampleAngles {
  std::array<double, kCutPoints + 1> sin{};
  std::array<double, kCutPoints + 1> cos{};
};

// A grid worked out ahead of time: the polar grids of both scales and sweeps and the rectangular grid of the -50 dB
// cutoff a run starts with, in their frames and windows, so that the first composition of each of those kinds
// lights bytes instead of working out some 1,700 dots.
struct BuiltInGrid {
  GridKey key;
  std::span<const LitByte> pixels;
  float cursorX = 0, cursorY = 0;
};
// Written by tools/make_grid_tables.cpp from the drawing code itself (grid_tables.cpp); a test holds every one of
// them against the grid drawn afresh.
std::span<const BuiltInGrid> builtInGrids();

// The sample angles' sines and cosines worked out ahead of time with start-up's pi/180, or null for any other
// (written by tools/make_grid_tables.cpp --angles into sample_angle_table.cpp; a test holds them against
// sampleAngles worked out afresh).
const SampleAngles* builtInSampleAngles(float degreesToRadians);

// The rectangular grid's ten level labels of one cutoff, as formatPicture writes them.
struct LevelLabels {
  bool known = false;
  float cutoffDb = 0;
  std::array<std::string, 10> text;
};

struct DrawCache {
  // Off: every grid, radius and angle is worked out afresh (tests compare the pages of both ways).
  bool enabled = true;
  // Off: grids not drawn before are drawn, never taken from builtInGrids, and the sample angles are worked out, not
  // taken from builtInSampleAngles (the tables' maker works them out so).
  bool builtIn = true;
  std::uint64_t uses = 0;
  // Two plot kinds on two scales and two sweeps, and a few cutoffs.
  std::array<RecordedGrid, 8> grids;
  // Both cuts of every antenna a comparison holds (eight).
  std::array<CutRadii, 16> radii;
  // The sample angles' sines and cosines, and the pi/180 they were taken with.
  bool anglesKnown = false;
  float anglesDegreesToRadians = 0;
  SampleAngles angles;
  // The level labels of the cutoff last drawn.
  LevelLabels levelLabels;

  // Empties every entry, as a new run finds the cache (the grids' pixel lists given back), in place: a new
  // DrawCache assigned over this one writes its 14 KB twice.
  void forget();
};

// Draws the grid of the plot kind in force with drawUncached, or lights the pixels it lit the last time it was
// drawn with the same key (or the built-in grid of the key). A grid is recorded only when `record` is set: one that
// costs no more to draw than to light is drawn every time. Precondition: drawUncached draws only through
// plotPoint, plotPointGrid and drawLine.
void drawGridThroughCache(Plotter& p, const ViewState& s, void (*drawUncached)(Plotter&, const ViewState&),
                          bool record);

// radiusForGain of gains[1..91] on the scale and frame in force. The reference stays valid until the next call.
const GainCut& cutRadii(Plotter& p, const ViewState& s, const GainCut& gains);

// The angle of sample i, 2 degrees apart from 0, in radians as a single.
float sampleAngle(const Plotter& p, int i);
// The sines and cosines of every sampleAngle. The reference stays valid until the next call.
const SampleAngles& sampleAngles(Plotter& p);

}  // namespace lobeview
