// What a plot of several antennas carries besides its traces: the legend naming each pen, the bearings around a
// polar plot with the forward mark, the bearing cursor, and the read-out at the cursor.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "draw/pen_style.h"
#include "draw/plotter.h"
#include "draw/view_state.h"

namespace lobeview {

// One antenna of the legend: its title, the peak of the displayed cut in dBi, and whether it has that cut.
struct LegendEntry {
  std::string_view title;
  float peakDbi = 0.0f;
  bool hasCut = true;
};

// Where the legend stands: polar plots from row 1 at column 1, in the corner the circle leaves free and left of
// the ring labels (column 40 on); rectangular plots ending at row 21 at column 42, inside the frame and clear of
// the level labels (columns 1 to 5) and the angle line (row 23). kLegendWidth columns, one row per antenna.
struct LegendPlace {
  int firstRow = 1;
  int column = 1;
};
inline constexpr int kLegendWidth = 39;
LegendPlace legendPlace(const ViewState& s, int entries);

// The text of a legend row after its pen sample: "N" (the antenna's number), three blank cells for the sample, the
// title cut to 11 characters, the peak in dBi and in dBd; "no elevation data" in place of the peaks when the
// antenna has no such cut.
std::string legendLine(int index, const LegendEntry& entry, bool elevation);
// Writes the legend and draws each row's pen sample. Precondition: entries.size() <= kPenCount.
void drawLegend(Plotter& p, const ViewState& s, std::span<const LegendEntry> entries);
// A short horizontal stroke of the pen across three text cells from (row, column), its middle pixel row.
void drawPenSample(Plotter& p, int row, int column, const PenPattern& pen);

// The bearings around a polar plot every 30 degrees (azimuth 0 at the top, clockwise; elevation 0 at the right,
// counter-clockwise over the upper half), outside the 0 dB ring, the forward one marked with an arrow; a label that
// would stand in the legend's cells is left out. Precondition: the polar frame and window are in force.
void drawBearingLabels(Plotter& p, const ViewState& s, LegendPlace legend, int legendRows);

// The cursor at a bearing (degrees, 0..358): a line from the centre to the 0 dB ring on polar plots, a vertical
// line across the frame on rectangular ones at bearingCursorX. worldBottom and worldTop are the rectangular
// window's lower and upper edge. Precondition: the frame and window of the plot are in force.
void drawBearingCursor(Plotter& p, const ViewState& s, int bearingDegrees, float worldBottom, float worldTop,
                       bool wholeCircle = false);
// The rectangular cursor's world x: the bearing folded into 0..180, or on the whole circle's frame (wholeCircle)
// (bearing + 180) / 2 with the bearing taken in -180..180.
float bearingCursorX(int bearingDegrees, bool wholeCircle);
// The polar cursor's outer end, on the 0 dB ring, in world units.
std::pair<float, float> bearingCursorEnd(const Plotter& p, const ViewState& s, int bearingDegrees);

// Writes text rows from `row` on, each blanked to the full 80 columns first, so that a row written again leaves
// nothing of the last one.
void writeFullRows(Plotter& p, int row, std::span<const std::string> lines);

}  // namespace lobeview
