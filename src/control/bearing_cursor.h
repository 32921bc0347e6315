// The bearing cursor and its read-out: Left and Right move it one sample around the displayed cut, Home puts it on
// the forward direction, End hides it. It keeps its bearing across every change of view.
#pragma once

#include <string>
#include <vector>

#include "display/display_surface.h"

namespace lobeview {

struct Viewer;

// The page as composed, before the cursor was drawn on it: a cursor step puts it back and draws the cursor anew,
// instead of composing the page again.
struct BearingCursorBase {
  bool valid = false;
  int page = 0;
  int composition = 0;  // Viewer::compositionCount of the composition saved
  bool polar = true;    // the plot saved is polar (the cursor a line from the centre)
  bool manyAntennas = false;
  ViewportAndWindow mapping;  // the composition's viewport and world window
  // What the cursor drawn over it covers: the pixel box of its line and the read-out's first text row (to the
  // last); a step puts back only these.
  bool drawn = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  int firstReadOutRow = kTextRows + 1;
  PageBytes pixels{};
  TextShadow cells{};
};

enum class CursorMove { left, right, home, end };

// After a composition with the cursor shown: keeps the page as the base, then draws the cursor and the read-out.
// polar: the plot is polar; manyAntennas: the overlay or the difference view (every antenna in the read-out).
// Precondition: the frame and window of the plot just composed are in force.
void placeBearingCursor(Viewer& v, bool polar, bool manyAntennas);
// The keys. Left and Right also show a hidden cursor.
void moveBearingCursor(Viewer& v, CursorMove move);
// The bearing as the displayed cut holds it: 0..358 on full-circle polar plots, folded into 0..180 elsewhere.
int displayedBearing(const Viewer& v, bool fullCircle);
// The read-out rows for the cursor's bearing: one row for a single antenna (the antenna on display), two for the
// overlay and the difference view.
std::vector<std::string> readOutLines(const Viewer& v, bool manyAntennas);

}  // namespace lobeview
