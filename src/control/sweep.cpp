// Stepping through a sweep. Each frequency is kept as the plot file's text the conversion made of it, and a step
// reads it into the antenna's record as a load would (a few microseconds for 184 gains), then composes the view.
#include "control/sweep.h"

#include <cmath>

#include "control/comparison.h"
#include "control/composition.h"
#include "control/further_antennas.h"
#include "control/sweep_chart.h"
#include "control/viewer.h"
#include "display/key_codes.h"
#include "plotfile/loader.h"

namespace lobeview {

namespace {

// The sweep of antenna a's file, or null.
ConvertedSweep* sweepOf(const Viewer& v, int a) {
  ConvertedSweeps* const sweeps = v.finder.convertedInput.sweeps;
  return sweeps ? sweeps->of(v.antennaFileName[a]) : nullptr;
}

bool shownHasSweep(const Viewer& v) {
  const ConvertedSweep* const sweep = sweepOf(v, shownAntennaIndex(v));
  return sweep && sweep->plotTexts.size() > 1;
}

// The antenna on display at frequency next of its sweep, every other antenna with a sweep at its nearest.
void showFrequencyAt(Viewer& v, std::size_t next) {
  const double mhz = sweepOf(v, shownAntennaIndex(v))->frequenciesMHz[next];
  for (int a = 0; a < v.antennaCount; ++a) {
    // An antenna of a plot file (or of one frequency) stays as it is.
    ConvertedSweep* const each = sweepOf(v, a);
    if (each == nullptr || each->plotTexts.size() < 2) continue;
    ConvertedSweep& sweep = *each;
    // The nearest frequency, the first of equals.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < sweep.frequenciesMHz.size(); ++i)
      if (std::fabs(sweep.frequenciesMHz[i] - mhz) < std::fabs(sweep.frequenciesMHz[nearest] - mhz)) nearest = i;
    sweep.shown = nearest;
    // A fresh record: a frequency without an elevation cut must not keep another's.
    AntennaPlot plot;
    parsePlotFile(sweep.plotTexts[nearest], plot);
    storedAntenna(v, a) = std::move(plot);
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
    // The frequency's own whole circle, where its halves differ: the one loaded was another frequency's.
    v.extras.fullAzimuthDbi[static_cast<std::size_t>(a)] =
        nearest < sweep.fullAzimuthDbi.size() ? sweep.fullAzimuthDbi[nearest] : std::vector<float>{};
    v.extras.fullElevationDbi[static_cast<std::size_t>(a)] =
        nearest < sweep.fullElevationDbi.size() ? sweep.fullElevationDbi[nearest] : std::vector<float>{};
#endif
  }
  // Relative gain follows the new peaks; every antenna's page is drawn again, the shown one staying on display
  // (under the chart, its marker moves instead and the plots are drawn when F leaves it).
  if (v.view.relativeGain) computeOffsets(v);
  if (v.extras.sweepChart) {
    // The other page follows while hidden, so that Space shows its antenna at the new frequency: the other of two
    // is drawn there at once; with more, Space may step to an antenna that page does not hold, so it is drawn when
    // shown.
    if (v.antennaCount == 2) {
      composeHiddenPage(v);
    } else if (v.view.visiblePage == 1) {
      v.view.firstPageStale = kTrue;
    } else {
      v.view.secondPageStale = kTrue;
    }
    drawSweepChart(v);
    return;
  }
  if (v.antennaCount > 2)
    redrawShownAndMarkOther(v);
  else
    redrawPlotsKeepingShown(v);
}

bool sweepKey(Viewer& v, std::string_view key) {
  // A key that composed a plot since the chart was drawn has taken its place, and Space may have flipped to the
  // other page.
  if (v.extras.sweepChart &&
      (v.compositionCount != v.extras.chartCompositions || v.view.visiblePage != v.extras.chartPage))
    v.extras.sweepChart = false;
  if ((key == "F" || key == "f") && shownHasSweep(v)) {
    v.extras.sweepChart = !v.extras.sweepChart;
    if (v.extras.sweepChart) {
      drawSweepChart(v);
    } else if (v.antennaCount > 2) {
      redrawShownAndMarkOther(v);
    } else {
      redrawPlotsKeepingShown(v);
    }
    return true;
  }
  if ((key != keys::kPageDownKey && key != keys::kPageUpKey) || !shownHasSweep(v)) return false;
  const ConvertedSweep& shown = *sweepOf(v, shownAntennaIndex(v));
  const int next = int(shown.shown) + (key == keys::kPageDownKey ? +1 : -1);
  if (next >= 0 && next < int(shown.plotTexts.size())) showFrequencyAt(v, std::size_t(next));
  return true;
}

}  // namespace

const SweepSupport kSweepSupport = {shownHasSweep, sweepKey};

bool shownAntennaHasSweep(const Viewer& v) { return v.sweepSupport && v.sweepSupport->shownHasSweep(v); }

std::vector<double> shownSweepFrequencies(const Viewer& v) {
  if (!shownHasSweep(v)) return {};
  return sweepOf(v, shownAntennaIndex(v))->frequenciesMHz;
}

std::size_t shownSweepIndex(const Viewer& v) { return shownHasSweep(v) ? sweepOf(v, shownAntennaIndex(v))->shown : 0; }

void showSweepFrequency(Viewer& v, std::size_t index) { showFrequencyAt(v, index); }

}  // namespace lobeview
