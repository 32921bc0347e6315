// A file is read again by exactly the name it was opened by (a deck is run through nec2c again on the way, by the
// converted kind of the finder), into a copy of its antenna's record, so that a file that no longer reads leaves
// the antenna as it was. The pages are then composed again as a view key composes them: the antenna on display
// stays on display and every page shows what it showed, from the new data; relative-gain offsets are worked out
// again from the new peaks.
#include "control/file_reload.h"

#include <algorithm>
#include <string>
#include <vector>

#include "control/comparison.h"
#include "control/composition.h"
#include "control/further_antennas.h"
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

bool reloadChangedFiles(Viewer& v) {
  if (v.fileWatch == nullptr) return false;
  const std::vector<std::string> changed = v.fileWatch->settledChanges();
  if (changed.empty()) return false;
  bool anyRead = false;
  for (int a = 0; a < std::min(v.antennaCount, kMaxAntennas); ++a) {
    const std::string& name = v.antennaFileName[a];
    if (name.empty() || std::find(changed.begin(), changed.end(), name) == changed.end()) continue;
    AntennaPlot plot = storedAntenna(v, a);
    const LoadResult load = loadFoundPlotFile(v.finder, v.finder.reopen(name), plot);
    if (load.outcome == LoadOutcome::loaded) {
      storedAntenna(v, a) = std::move(plot);
      anyRead = true;
      continue;
    }
    if (!v.writeError) continue;
    if (load.outcome == LoadOutcome::unreadable)
      v.writeError(describeLoadFailure(load.failure) + " (the pattern shown is kept)");
    else
      v.writeError(name + ": cannot be opened any more (the pattern shown is kept)");
  }
  if (!anyRead) return false;
  if (v.view.relativeGain != kFalse) {
    if (v.antennaCount > 2)
      computeOffsetsOfMany(v);
    else
      computeOffsets(v);
  }
  redrawPlotsKeepingShown(v);
  return true;
}

}  // namespace lobeview
