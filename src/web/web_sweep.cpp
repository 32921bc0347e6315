// Frequency sweeps and full-circle cuts on the page. The import module (nec_module.cpp) keeps every frequency of the
// sweeps it converted and steps through them as the command line's viewer does (control/sweep.cpp); it also draws
// the sweep chart. This side answers the keys: it hands the module the antennas' files, reads the plot files it
// gives back into the antennas' records and redraws, or puts the chart it drew on the page shown. The module also
// keeps the whole circle of each lopsided source, which the composition asks for whenever it draws one. So the
// module every page loads carries only this, and a page that shows plot files only never loads the rest.
#include "web/web_sweep.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "control/comparison.h"
#include "control/composition.h"
#include "control/further_antennas.h"
#include "control/sweep.h"
#include "control/viewer.h"
#include "control/whole_circle.h"
#include "display/key_codes.h"
#include "plotfile/loader.h"

// The import module's answers (nec_on_demand.cpp's copies); nothing when the module is not there: no file that is
// not a plot file has been opened yet.
// clang-format off
EM_JS(int, hostSweepHas, (const char* name), {
  const nec = Module.lobeviewNec;
  const input = nec ? Module.necString(name) : 0;
  if (!input) return 0;
  const has = nec._lobeview_sweep_has(input);
  nec._free(input);
  return has;
});
// The names (count pointers at names) go into the module's memory; its answer comes back after its length.
EM_JS(char*, hostSweepStep, (const char* const* names, int count, int shown, int step, int chart), {
  const nec = Module.lobeviewNec;
  if (!nec) return 0;
  const table = nec._malloc(4 * Math.max(count, 1));
  for (let a = 0; a < count; ++a) nec.HEAPU32[(table >> 2) + a] = Module.necString(HEAPU32[(names >> 2) + a]);
  const packed = nec._lobeview_sweep(table, count, shown, step, chart);
  for (let a = 0; a < count; ++a) nec._free(nec.HEAPU32[(table >> 2) + a]);
  nec._free(table);
  return Module.necAnswer(packed);
});
// The whole azimuth (elevation non-zero: elevation) circle of the file (count floats into gains); 0 when it has none.
EM_JS(int, hostFullCircle, (const char* name, float* gains, int count, int elevation), {
  const nec = Module.lobeviewNec;
  const input = nec ? Module.necString(name) : 0;
  if (!input) return 0;
  const packed = nec._lobeview_full_circle(input, elevation);
  nec._free(input);
  if (nec.HEAPU32[packed >> 2] !== 4 * count) return 0;
  HEAPU8.set(nec.HEAPU8.subarray(packed + 4, packed + 4 + 4 * count), gains);
  return 1;
});
// clang-format on

namespace lobeview {

namespace {

bool shownHasSweep(const Viewer& v) { return hostSweepHas(v.antennaFileName[shownAntennaIndex(v)].c_str()) != 0; }

bool sweepKey(Viewer& v, std::string_view key) {
  // A key that composed a plot since the chart was drawn has taken its place.
  if (v.extras.sweepChart && v.compositionCount != v.extras.chartCompositions) v.extras.sweepChart = false;
  const bool chartKey = key == "F" || key == "f";
  const int step = key == keys::kPageDownKey ? 1 : key == keys::kPageUpKey ? -1 : 0;
  if ((!chartKey && step == 0) || !shownHasSweep(v)) return false;
  if (chartKey) v.extras.sweepChart = !v.extras.sweepChart;
  char* answer = nullptr;
  if (step != 0 || v.extras.sweepChart) {
    const char* names[kMaxAntennas];
    for (int a = 0; a < v.antennaCount; ++a) names[a] = v.antennaFileName[a].c_str();
    answer = hostSweepStep(names, v.antennaCount, shownAntennaIndex(v), step, v.extras.sweepChart ? 1 : 0);
    if (answer == nullptr || (step != 0 && answer[4] == 0)) {
      std::free(answer);
      return true;  // the end of the sweep: nothing moves
    }
  }
  const char* at = answer ? answer + 5 : nullptr;  // past the answer's length and its byte
  if (step != 0) {
    for (int a = 0; a < v.antennaCount; ++a) {
      // A fresh record: a frequency without an elevation cut must not keep another's.
      if (*at != '\0') parseFreshPlotFile(at, storedAntenna(v, a));
      at += std::strlen(at) + 1;
    }
    // Relative gain follows the new peaks.
    if (v.view.relativeGain) computeOffsets(v);
  }
  if (v.extras.sweepChart) {
    // The other antenna's page follows while hidden, so that Space shows it at its new frequency.
    if (step != 0 && v.antennaCount == 2) composeHiddenPage(v);
    PageBytes page;
    TextShadow cells;
    std::memcpy(page.data(), at, page.size());
    std::memcpy(cells.data(), at + page.size(), cells.size());
    v.surface.restoreActivePage(page, cells);
    v.extras.chartCompositions = v.compositionCount;
  } else if (v.antennaCount > 2) {
    redrawShownAndMarkOther(v);
  } else {
    redrawPlotsKeepingShown(v);
  }
  std::free(answer);
  return true;
}

}  // namespace

const SweepSupport kPageSweepSupport = {shownHasSweep, sweepKey};

bool fullCircleOfFile(const std::string& fileName, std::array<float, kCircleSamples>& gains, bool elevation) {
  return hostFullCircle(fileName.c_str(), gains.data(), kCircleSamples, elevation ? 1 : 0) != 0;
}

}  // namespace lobeview
