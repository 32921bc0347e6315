// Stepping through a sweep. Each frequency is kept as the plot file's text the conversion made of it, and a step
// reads it into the antenna's record as a load would (a few microseconds for 184 gains), then composes the view.
#include "control/sweep.h"

#include <cmath>

#include "control/comparison.h"
#include "control/composition.h"
#include "control/further_antennas.h"
#include "control/viewer.h"
#include "plotfile/loader.h"

namespace lobeview {

namespace {

void keepLoadedSweep(Viewer& v, int target) {
  ConvertedSweep* const sweep = v.finder.convertedInput.lastSweep;
  const bool loaded = sweep && !sweep->fileName.empty() && sweep->fileName == v.loadedFileName;
  if (!v.sweeps && !loaded) return;
  if (!v.sweeps) v.sweeps = std::make_shared<SweepStore>();
  AntennaSweep& kept = v.sweeps->antennas[std::size_t(target)];
  kept = AntennaSweep{};
  if (!loaded) return;
  kept.frequenciesMHz = std::move(sweep->frequenciesMHz);
  kept.plotTexts = std::move(sweep->plotTexts);
  kept.shown = int(sweep->shown);
  sweep->fileName.clear();  // taken: a later load of another file must not find it
}

bool shownHasSweep(const Viewer& v) {
  return v.sweeps && v.sweeps->antennas[std::size_t(shownAntennaIndex(v))].plotTexts.size() > 1;
}

void stepFrequency(Viewer& v, int step) {
  const AntennaSweep& shown = v.sweeps->antennas[std::size_t(shownAntennaIndex(v))];
  const int next = shown.shown + step;
  if (next < 0 || next >= int(shown.plotTexts.size())) return;
  const double mhz = shown.frequenciesMHz[std::size_t(next)];
  for (int a = 0; a < v.antennaCount; ++a) {
    AntennaSweep& sweep = v.sweeps->antennas[std::size_t(a)];
    if (sweep.plotTexts.size() < 2) continue;
    // The nearest frequency, the first of equals.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < sweep.frequenciesMHz.size(); ++i)
      if (std::fabs(sweep.frequenciesMHz[i] - mhz) < std::fabs(sweep.frequenciesMHz[nearest] - mhz)) nearest = i;
    sweep.shown = int(nearest);
    // A fresh record: a frequency without an elevation cut must not keep another's.
    AntennaPlot plot;
    parsePlotFile(sweep.plotTexts[nearest], plot);
    storedAntenna(v, a) = std::move(plot);
  }
  // Relative gain follows the new peaks; every antenna's page is drawn again, the shown one staying on display.
  if (v.view.relativeGain) computeOffsets(v);
  if (v.antennaCount > 2)
    redrawShownAndMarkOther(v);
  else
    redrawPlotsKeepingShown(v);
}

}  // namespace

const SweepSupport kSweepSupport = {keepLoadedSweep, shownHasSweep, stepFrequency};

bool shownAntennaHasSweep(const Viewer& v) { return v.sweepSupport && v.sweepSupport->shownHasSweep(v); }

}  // namespace lobeview
