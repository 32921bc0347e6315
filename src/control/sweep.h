// Frequency sweeps: every frequency of a source that holds several (nec2c output with an FR card), kept by the
// finder's converted kind for the file's name (ConvertedSweeps), and PgDn/PgUp stepping through them in the view
// shown; an antenna's sweep is that of its file.
#pragma once

#include <string_view>

namespace lobeview {

struct Viewer;

// What a viewer that steps through sweeps calls; a viewer without it (Viewer::sweepSupport null) treats every source
// as one frequency, and a build that never names kSweepSupport carries none of this code (the web page's first
// module, which has no sweeps to step through).
struct SweepSupport {
  // Whether the antenna on display steps through frequencies.
  bool (*shownHasSweep)(const Viewer& v);
  // A key the old viewer answered with its hint: PgDn and PgUp, where the antenna on display has a sweep, show its
  // next or previous frequency, and every other antenna with a sweep its frequency nearest that one, redrawn in the
  // view shown (nothing at either end of the sweep). False for any other key, which keeps the hint.
  bool (*key)(Viewer& v, std::string_view key);
};
extern const SweepSupport kSweepSupport;

// Whether the viewer has sweeps and the antenna on display holds one.
bool shownAntennaHasSweep(const Viewer& v);

}  // namespace lobeview
