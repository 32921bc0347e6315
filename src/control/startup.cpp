// Start-up and exit: from the command line to the first plot, and back to the text screen at the end.
//
// A run passes through four phases and never goes back: the text phase (the first file is named and loaded on the
// terminal), the mode switch (the graphics mode is entered, or the run ends with the driver message), the
// interactive phase (the command loop), and the end (exitViewer, or the plot-file failure path, which joins it at
// endWithBanner). The ends in the command loop return their exit status up to runViewer; the ends deep in a
// command or a prompt (the quit answer, an unreadable file) and the missing driver throw ExitRun, which runViewer
// turns into its return value.
#include "control/startup.h"

#include <cmath>

#include "control/command_loop.h"
#include "control/comparison.h"
#include "control/composition.h"
#include "control/further_antennas.h"
#include "control/viewer.h"
#include "draw/plot_frame.h"
#include "plotfile/chooser.h"
#include "plotfile/loader.h"

namespace lobeview {

// pi/180 as the old coprocessor made it: the arctangent of 1, times 4, divided by 180, each step kept as a single.
float computeDegreesToRadians() {
  const float quarterPi = static_cast<float>(std::atan(1.0));
  const float pi = static_cast<float>(double(quarterPi) * 4.0);
  return static_cast<float>(double(pi) / 180.0);
}

namespace {

void reportLoadFailure(Viewer& v, const LoadFailure& failure) {
  if (v.writeError) v.writeError(describeLoadFailure(failure));
}

// A file named on the command line that cannot be read ends the run: there is no antenna to go on with.
[[noreturn]] void endWithUnreadableFile(Viewer& v, const LoadFailure& failure) {
  reportLoadFailure(v, failure);
  restoreTextScreen(v);
  v.surface.setTextColour(15);
  v.surface.printText(kErrorInPlotFile, true);
  v.surface.printText(" ", true);
  v.surface.setTextColour(7);
  // A file that could not be read is a failed run, not a successful one.
  throw ExitRun{endWithBanner(v, 1)};
}

// Loads a file named on the command line into v.working. False when it cannot be opened ("File not found" has been
// written); a file that cannot be read ends the run.
bool loadNamedFile(Viewer& v, std::string_view reply) {
  const LoadResult load = loadPlotFile(v.finder, reply, v.working);
  if (load.quietExit) v.view.quietExit = 1;  // also when the file then cannot be opened
  switch (load.outcome) {
    case LoadOutcome::loaded:
      v.loadedFileName = load.fileName;
      return true;
    case LoadOutcome::unreadable:
      endWithUnreadableFile(v, load.failure);
    case LoadOutcome::notFound:
      break;
  }
  v.surface.printText(kFileNotFound, true);
  return false;
}

}  // namespace

int runViewer(Viewer& v, std::string_view commandLine, std::string_view comparisonReply,
              std::span<const std::string> furtherReplies) {
  try {
    return startViewer(v, commandLine, comparisonReply, furtherReplies);
  } catch (const ExitRun& end) {
    return end.status;
  }
}

int runViewer(Viewer& v, const std::vector<std::string>& plotFileWords) {
  const CommandLinePlotFiles files = plotFilesOfWords(v.finder, plotFileWords);
  return runViewer(v, files.first, files.second, files.further);
}

bool choosePlotFileOrQuit(Viewer& v, bool withEmptyLine, bool escapable) {
  const PlotFileChoice choice{v.surface,
                              v.finder,
                              v.working,
                              v.view.quietExit,
                              [&v](const LoadFailure& failure) { reportLoadFailure(v, failure); },
                              escapable};
  const ChooseResult chosen = choosePlotFile(choice, withEmptyLine);
  if (chosen.outcome == ChooseOutcome::quit) throw ExitRun{exitViewer(v)};
  if (chosen.outcome == ChooseOutcome::escaped) return false;
  v.loadedFileName = chosen.fileName;
  return true;
}

int startViewer(Viewer& v, std::string_view commandLine, std::string_view comparisonReply,
                std::span<const std::string> furtherReplies) {
  try {
    startToFirstPlot(v, commandLine, comparisonReply, furtherReplies);
    return commandLoop(v);
  } catch (const InputClosed& closed) {
    // The window was closed, the key script ran out, or the standard input ended, at a prompt.
    return exitViewer(v, closed.status);
  }
}

void startToFirstPlot(Viewer& v, std::string_view commandLine, std::string_view comparisonReply,
                      std::span<const std::string> furtherReplies) {
  v.plotter.degreesToRadians = computeDegreesToRadians();
  v.view = ViewState{};
  v.extras = ViewExtras{};
  v.antennaCount = 0;
  v.plotter.frame.left = kPolarFrame.left;
  v.plotter.frame.top = kPolarFrame.top;
  v.plotter.frame.right = kPolarFrame.right;
  v.plotter.frame.bottom = kPolarFrame.bottom;

  // The first file is named and loaded in the text mode the program was started in.
  if (!commandLine.empty()) {
    if (!loadNamedFile(v, commandLine)) choosePlotFileOrQuit(v, false);
  } else {
    choosePlotFileOrQuit(v, true);
  }

  v.surface.setWindowTitle("lobeview - " + v.loadedFileName);
  try {
    v.surface.enterGraphicsMode(v.view.visiblePage, v.view.visiblePage);
  } catch (const GraphicsUnavailable&) {
    v.surface.printText("", true);
    v.surface.printText("The PLDRIVER plot driver must be loaded before plotting", true);
    if (v.onMissingDriver) v.onMissingDriver();
    // No banner and no further screen change; a run that could not plot is a failure.
    throw ExitRun{1};
  }

  selectFrame(v.plotter, v.view);
  storeWorkingPlot(v, kFirstAntenna);
  plotAfterLoad(v);

  // A second plot file on the command line: as if A and its name were typed, then Space.
  if (!comparisonReply.empty()) {
    beginComparison(v);
    if (!loadNamedFile(v, comparisonReply)) choosePlotFileOrQuit(v, false);  // gone since it was named
    finishComparison(v);
    // The further files: as if + and each name were typed; Space then steps on to the first antenna.
    for (const std::string& reply : furtherReplies) {
      if (v.antennaCount >= kMaxAntennas) break;
      beginAddedAntenna(v);
      if (!loadNamedFile(v, reply)) choosePlotFileOrQuit(v, false);
      finishAddedAntenna(v);
    }
    switchAntennas(v);
  }
  nameShownAntenna(v);
}

int exitViewer(Viewer& v, int status) {
  restoreTextScreen(v);
  return endWithBanner(v, status);
}

void restoreTextScreen(Viewer& v) {
  if (v.surface.inGraphicsMode()) {
    // The snapshot shows what was on the screen, before the pages change.
    v.surface.writeFinalOutputs();
    v.surface.setPages(0, 0);
    v.surface.leaveGraphicsMode();
  }
  v.surface.clearPage();
}

int endWithBanner(Viewer& v, int status) {
  if (v.view.quietExit == 0) v.surface.printText(v.banner, true);
  return status;
}

}  // namespace lobeview
