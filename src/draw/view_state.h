// The viewer's one record of flags and values: plot kind, scale, cut, cutoff, comparison and page state,
// relative-gain offsets, sweep and quiet exit. Viewer control owns it and changes it; the drawing steps read it.
#pragma once

#include <cstdint>

namespace lobeview {

// Flags hold -1 for true and 0 for false and are toggled by bitwise complement.
using Flag = std::int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline Flag toggled(Flag f) { return static_cast<Flag>(~f); }

enum Antenna { kFirstAntenna = 0, kSecondAntenna = 1 };

struct ViewState {
  Flag polarPlot = kTrue;
  Flag logScale = kTrue;
  Flag elevationView = kFalse;
  float cutoffDb = -50.0f;  // always negative
  Flag comparisonLoaded = kFalse;
  Flag showingSecond = kFalse;
  Flag relativeGain = kFalse;
  std::int16_t visiblePage = 0;
  Flag firstPageStale = kFalse;
  Flag secondPageStale = kFalse;
  float azimuthOffsetDb[2] = {0.0f, 0.0f};    // [kFirstAntenna], [kSecondAntenna]
  float elevationOffsetDb[2] = {0.0f, 0.0f};  // [kFirstAntenna], [kSecondAntenna]
  std::int16_t sweepDegrees = 0;
  std::int16_t quietExit = 0;
};

}  // namespace lobeview
