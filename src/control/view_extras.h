// The state of the abilities beyond the old viewer's keys, kept beside ViewState so that ViewState keeps exactly the
// old viewer's flags and values. The control layer owns it; drawing steps are handed the values they need.
//
// Who adds what: the comparison of many antennas (overlay, difference, the bearing cursor, relative gain for the
// further antennas) is here from the start; the sweep of frequencies and its chart, and full-circle cuts, add their
// fields below theirs, each with a line saying what it means.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lobeview {

// The antennas a viewer holds at most: the old two and six further ones.
inline constexpr int kMaxAntennas = 8;

struct ViewExtras {
  // Comparing designs.
  bool overlay = false;            // O: every antenna on one plot, each in its own pen
  bool difference = false;         // D: each antenna's gain minus the first's, against angle
  bool cursorShown = false;        // the bearing cursor and its read-out row are drawn
  std::int16_t cursorDegrees = 0;  // the cursor's bearing, 0..358 in steps of one sample (2 degrees)
  // The further antenna (index 2..7) on display, or -1 when one of the old two is (ViewState.showingSecond says
  // which). A further antenna is drawn on whichever page is shown; ViewState.showingSecond then names that page.
  std::int8_t furtherShown = -1;
  // Relative gain of the further antennas (the old two keep theirs in ViewState): dB subtracted from that
  // antenna's cut when it is composed. Index 0 and 1 are unused.
  std::array<float, kMaxAntennas> azimuthOffsetDb{};
  std::array<float, kMaxAntennas> elevationOffsetDb{};
  // Frequency sweeps.
  bool sweepChart = false;     // F: the sweep chart is on the page shown
  int chartCompositions = 0;   // Viewer::compositionCount when it was drawn: a composition since has replaced it
  std::int16_t chartPage = 0;  // the page it was drawn on: a flip to the other page has left it
  double chartZ0Ohms = 50.0;   // the reference impedance of the chart's SWR (--z0)
  // Full-circle cuts: the whole azimuth circle of each antenna whose source holds one with halves that differ (180
  // gains in dBi, 2 degrees apart counter-clockwise from forward as seen from above), drawn as it is in place of the
  // mirrored half; empty for a plot file and a symmetric source, which are drawn as they always were. Likewise the
  // whole elevation circle of each antenna whose source (in free space) holds one whose half below the horizon is
  // not the mirror image of the one above (180 gains in dBi from the forward horizon over the zenith, the rear
  // horizon and the nadir).
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)  // the web page's module keeps none (draw/full_circle_trace.h)
  std::array<std::vector<float>, kMaxAntennas> fullAzimuthDbi;
  std::array<std::vector<float>, kMaxAntennas> fullElevationDbi;
#endif
};

}  // namespace lobeview
