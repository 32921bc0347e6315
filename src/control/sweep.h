// Frequency sweeps: every frequency of a source that holds several (nec2c output with an FR card), kept with the
// antenna it was loaded as, and PgDn/PgUp stepping through them in the view shown.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "control/view_extras.h"

namespace lobeview {

struct Viewer;

// The frequencies of one antenna's source, each as its plot file's text; empty for a source of one frequency.
struct AntennaSweep {
  std::vector<double> frequenciesMHz;
  std::vector<std::string> plotTexts;
  int shown = 0;  // the frequency the antenna's record holds
};

// The sweeps of every antenna, made when the first sweep is loaded.
struct SweepStore {
  std::array<AntennaSweep, kMaxAntennas> antennas;
};

// What a viewer that steps through sweeps calls; a viewer without it (Viewer::sweepSupport null) treats every source
// as one frequency, and a build that never names kSweepSupport carries none of this code (the web page's first
// module, which has no sweeps to step through).
struct SweepSupport {
  // After a load stored as antenna target (0..7): the sweep of the file just converted, or none.
  void (*keepLoaded)(Viewer& v, int target);
  // Whether the antenna on display steps through frequencies.
  bool (*shownHasSweep)(const Viewer& v);
  // PgDn (+1) and PgUp (-1): the next or previous frequency of the antenna on display, and every other antenna with
  // a sweep at its frequency nearest that one, redrawn in the view shown. Nothing at either end of the sweep.
  // Precondition: shownHasSweep(v).
  void (*step)(Viewer& v, int step);
};
extern const SweepSupport kSweepSupport;

// Whether the viewer has sweeps and the antenna on display holds one.
bool shownAntennaHasSweep(const Viewer& v);

}  // namespace lobeview
