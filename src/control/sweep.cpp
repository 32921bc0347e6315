// Stepping through a sweep. Each frequency is parsed into an antenna record once, when the file is loaded, so that
// a step is a copy of a record and the composition the view would make of it anyway.
#include "control/sweep.h"

#include <cmath>

#include "control/comparison.h"
#include "control/composition.h"
#include "control/further_antennas.h"
#include "control/viewer.h"
#include "plotfile/loader.h"

namespace lobeview {

void keepLoadedSweep(Viewer& v, int target) {
  AntennaSweep& kept = v.sweeps[std::size_t(target)];
  kept = AntennaSweep{};
  const std::shared_ptr<ConvertedSweep>& sweep = v.finder.convertedInput.lastSweep;
  if (!sweep || sweep->fileName.empty() || sweep->fileName != v.loadedFileName) return;
  kept.frequenciesMHz = sweep->frequenciesMHz;
  kept.plots.resize(sweep->plotTexts.size());
  for (std::size_t i = 0; i < sweep->plotTexts.size(); ++i) parsePlotFile(sweep->plotTexts[i], kept.plots[i]);
  kept.shown = int(sweep->shown);
  *sweep = ConvertedSweep{};  // taken: a later load of another file must not find it
}

bool shownAntennaHasSweep(const Viewer& v) { return v.sweeps[std::size_t(shownAntennaIndex(v))].plots.size() > 1; }

void stepFrequency(Viewer& v, int step) {
  const AntennaSweep& shown = v.sweeps[std::size_t(shownAntennaIndex(v))];
  const int next = shown.shown + step;
  if (next < 0 || next >= int(shown.plots.size())) return;
  const double mhz = shown.frequenciesMHz[std::size_t(next)];
  for (int a = 0; a < v.antennaCount; ++a) {
    AntennaSweep& sweep = v.sweeps[std::size_t(a)];
    if (sweep.plots.size() < 2) continue;
    // The nearest frequency, the first of equals.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < sweep.frequenciesMHz.size(); ++i)
      if (std::fabs(sweep.frequenciesMHz[i] - mhz) < std::fabs(sweep.frequenciesMHz[nearest] - mhz)) nearest = i;
    sweep.shown = int(nearest);
    storedAntenna(v, a) = sweep.plots[nearest];
  }
  // Relative gain follows the new peaks; every antenna's page is drawn again, the shown one staying on display.
  if (v.view.relativeGain) computeOffsets(v);
  if (v.antennaCount > 2)
    redrawShownAndMarkOther(v);
  else
    redrawPlotsKeepingShown(v);
}

}  // namespace lobeview
