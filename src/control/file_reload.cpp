// A file is read again by exactly the name it was opened by (a deck is run through nec2c again on the way, by the
// converted kind of the finder), into a copy of its antenna's record, so that a file that no longer reads leaves
// the antenna as it was. The pages are then composed again as a view key composes them: the antenna on display
// stays on display and every page shows what it showed, from the new data; relative-gain offsets are worked out
// again from the new peaks.
#include "control/file_reload.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "control/comparison.h"
#include "control/composition.h"
#include "control/further_antennas.h"
#include "control/sweep_chart.h"
#include "control/viewer.h"
#include "display/file_watch.h"
#include "plotfile/loader.h"

namespace lobeview {

void followFilesOnDisk(Viewer& v, FileWatch& watch, PlotDriver& driver) {
  v.fileWatch = &watch;
  v.wakeTarget = &driver;
  v.idle = reloadOrWait;
}

void reloadOrWait(Viewer& v) {
  watchAntennaFiles(v);  // a key may have brought another antenna's file (A, +)
  if (reloadChangedFiles(v)) return;
  // The descriptor is for this wait only: a prompt's waits, which do not take the change in, are not ended by it.
  v.wakeTarget->setWakeDescriptor(v.fileWatch->descriptor());
  v.surface.waitForInputAtMost(v.fileWatch->millisecondsUntilSettled());
}

void watchAntennaFiles(Viewer& v) {
  if (v.fileWatch == nullptr) return;
  std::vector<std::string> files;
  for (int a = 0; a < std::min(v.antennaCount, kMaxAntennas); ++a)
    if (!v.antennaFileName[a].empty()) files.push_back(v.antennaFileName[a]);
  v.fileWatch->watch(files);
}

namespace {

// The sweep kept for a file's name, taken out of the finder's sweeps (nothing when it holds none).
std::optional<ConvertedSweep> takeSweep(Viewer& v, const std::string& name) {
  ConvertedSweeps* const sweeps = v.finder.convertedInput.sweeps;
  ConvertedSweep* const kept = sweeps ? sweeps->of(name) : nullptr;
  if (kept == nullptr) return std::nullopt;
  std::optional<ConvertedSweep> taken(std::move(*kept));
  std::erase_if(sweeps->byFile, [&](const auto& entry) { return entry.first == name; });
  return taken;
}

// A sweep read again shows the frequency it showed before where it still has it (else the one the file opens at).
void keepFrequencyShown(Viewer& v, const std::string& name, const ConvertedSweep& before, AntennaPlot& plot) {
  ConvertedSweeps* const sweeps = v.finder.convertedInput.sweeps;
  ConvertedSweep* const now = sweeps ? sweeps->of(name) : nullptr;
  if (now == nullptr || before.shown >= before.frequenciesMHz.size()) return;
  const double mhz = before.frequenciesMHz[before.shown];
  for (std::size_t i = 0; i < now->frequenciesMHz.size(); ++i) {
    if (now->frequenciesMHz[i] != mhz) continue;
    if (i != now->shown) {
      now->shown = i;
      AntennaPlot fresh;  // a frequency without an elevation cut must not keep another's
      parsePlotFile(now->plotTexts[i], fresh);
      plot = std::move(fresh);
    }
    return;
  }
}

// The antenna's whole azimuth circle after its file was read again: the one of its sweep's frequency shown, else
// the file's (none for a plot file or a symmetric source).
void takeWholeCircle(Viewer& v, int antenna, const std::string& name) {
#if defined(LOBEVIEW_NO_FULL_CIRCLE)
  (void)v;
  (void)antenna;
  (void)name;
#else
  ConvertedSweeps* const sweeps = v.finder.convertedInput.sweeps;
  const ConvertedSweep* const sweep = sweeps ? sweeps->of(name) : nullptr;
  const auto at = static_cast<std::size_t>(antenna);
  v.extras.fullAzimuthDbi[at] = sweep && sweep->shown < sweep->fullAzimuthDbi.size()
                                    ? sweep->fullAzimuthDbi[sweep->shown]
                                    : v.finder.lastFullAzimuth;
  v.extras.fullElevationDbi[at] = sweep && sweep->shown < sweep->fullElevationDbi.size()
                                      ? sweep->fullElevationDbi[sweep->shown]
                                      : v.finder.lastFullElevation;
#endif
}

}  // namespace

bool reloadChangedFiles(Viewer& v) {
  if (v.fileWatch == nullptr) return false;
  const std::vector<std::string> changed = v.fileWatch->settledChanges();
  if (changed.empty()) return false;
  bool anyRead = false;
  std::string failure;  // the last file's that no longer reads
  for (int a = 0; a < std::min(v.antennaCount, kMaxAntennas); ++a) {
    const std::string& name = v.antennaFileName[a];
    if (name.empty() || std::find(changed.begin(), changed.end(), name) == changed.end()) continue;
    // The file's sweep as it was: the conversion keeps the new one (a plot file none), a failure gets it back.
    std::optional<ConvertedSweep> before = takeSweep(v, name);
    AntennaPlot plot = storedAntenna(v, a);
    const LoadResult load = loadFoundPlotFile(v.finder, v.finder.reopen(name), plot);
    if (load.outcome == LoadOutcome::loaded) {
      if (before) keepFrequencyShown(v, name, *before, plot);
      storedAntenna(v, a) = std::move(plot);
      takeWholeCircle(v, a, name);
      anyRead = true;
      continue;
    }
    if (before) v.finder.convertedInput.sweeps->byFile.emplace_back(name, std::move(*before));
    failure = load.outcome == LoadOutcome::unreadable
                  ? describeLoadFailure(load.failure) + " (the pattern shown is kept)"
                  : name + ": cannot be opened any more (the pattern shown is kept)";
    if (v.writeError) v.writeError(failure);
  }
  // Said where the user looks too: the window's title, the terminal's last row; a file that reads again takes the
  // note away.
  if (v.wakeTarget != nullptr && (anyRead || !failure.empty())) v.wakeTarget->showNote(failure);
  if (!anyRead) return false;
  if (v.view.relativeGain != kFalse) {
    if (v.antennaCount > 2)
      computeOffsetsOfMany(v);
    else
      computeOffsets(v);
  }
  if (v.extras.sweepChart && v.compositionCount == v.extras.chartCompositions) {
    // The sweep chart stays up, drawn from the new sweep; the other antenna's page follows while hidden.
    if (v.antennaCount == 2) composeHiddenPage(v);
    drawSweepChart(v);
    v.extras.chartCompositions = v.compositionCount;
    return true;
  }
  redrawPlotsKeepingShown(v);
  return true;
}

}  // namespace lobeview
