// Frequency sweeps: every frequency of a source that holds several (nec2c output with an FR card), kept by the
// finder's converted kind for the file's name (ConvertedSweeps), and PgDn/PgUp stepping through them in the view
// shown; an antenna's sweep is that of its file.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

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

// For pictures of a sweep: the frequencies of the antenna on display (none without a sweep) and the one shown.
std::vector<double> shownSweepFrequencies(const Viewer& v);
std::size_t shownSweepIndex(const Viewer& v);
// Shows frequency index of the antenna on display as stepping to it would. Precondition: index is one of
// shownSweepFrequencies(v).
void showSweepFrequency(Viewer& v, std::size_t index);

}  // namespace lobeview
