// The difference plot: each antenna's gain minus the first antenna's, in dB against angle, on the rectangular
// frame with a symmetric gain axis around a 0 dB line.
#pragma once

#include <span>
#include <string_view>

#include "draw/pen_style.h"
#include "draw/plotter.h"
#include "draw/view_state.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

// The symmetric scales, in dB either side of 0: the plot takes the smallest that holds every difference drawn.
inline constexpr float kDifferenceScalesDb[] = {3.0f, 6.0f, 10.0f, 20.0f, 30.0f, 50.0f, 100.0f, 200.0f};
// The smallest scale of kDifferenceScalesDb not below largestDb (the largest magnitude; 0 or NaN give the first),
// the last one for anything larger.
float differenceScaleDb(float largestDb);
// The dB between the plot's dotted levels and labels for a scale.
float differenceLevelStepDb(float scaleDb);

// The rectangular frame's corners with a world height of twice the scale and the window (0, -scale) to
// (180, scale). Precondition: scaleDb is one of kDifferenceScalesDb.
void useDifferenceFrame(Plotter& p, float scaleDb);
// Axes, the solid 0 dB line, dotted levels every level step and dotted verticals every 10 degrees.
void drawDifferenceGrid(Plotter& p, float scaleDb);
// The level figures (columns 1 to 5, signed), " dB" on row 2, the angle line of row 23, and the title on row 1.
void drawDifferenceLabels(Plotter& p, const ViewState& s, float scaleDb, std::string_view title);
// One antenna's difference, samples 1..91; a NaN is a sample not drawn (either gain below the cutoff), which
// breaks the trace there.
void drawDifferenceTrace(Plotter& p, const GainCut& differenceDb, const PenPattern& pen);
// The same for values xStep apart in world x from 0 (the whole circle's 181 columns one apart). Precondition: at
// most kMostDifferenceValues values.
inline constexpr std::size_t kMostDifferenceValues = 181;
void drawDifferenceRuns(Plotter& p, std::span<const float> differenceDb, float xStep, const PenPattern& pen);

}  // namespace lobeview
