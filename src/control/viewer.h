// The viewer's context: the one record of view state, the three antenna records, the display surface and the
// drawing context (the active plot frame, the pen, the drawing cache). Everything the viewer does is a plain procedure
// over one Viewer, passed explicitly, so that several viewers can live side by side (tests do that).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "draw/plotter.h"
#include "draw/view_state.h"
#include "plotfile/antenna_plot.h"
#include "plotfile/plot_file_name.h"

namespace lobeview {

// Ends the run with an exit status from within a command or a prompt (the quit answer, an unreadable file, no plot
// driver), once the screen has been left as the end wants it; caught by runViewer.
struct ExitRun {
  int status = 0;
};

struct Viewer {
  explicit Viewer(TextConsole& console) : surface(console), plotter(surface) {}

  ViewState view;
  AntennaPlot working;
  AntennaPlot first;
  AntennaPlot second;
  DisplaySurface surface;
  Plotter plotter;  // draws on surface
  std::string banner = "lobeview " LOBEVIEW_VERSION " - antenna radiation pattern viewer";
  std::string loadedFileName;             // the file name of the last successful load
  std::string antennaFileName[2];         // the files of the first and the second antenna (by storeWorkingPlot)
  std::function<void()> onMissingDriver;  // tells the user how to get a plot driver (the platform's words)
  // The error output: one line saying why a plot file could not be read (file, line, reason). May be empty.
  std::function<void(const std::string&)> writeError;
  PlotFileFinder finder;  // name resolution, with the directories it has read

  // Observation for tests and benchmarks: the number of compositions, and when drawLog is on, the name of every
  // drawing step composePlot takes, in order.
  int compositionCount = 0;
  bool drawLogEnabled = false;
  std::vector<std::string> drawLog;
};

AntennaPlot& storedAntenna(Viewer& v, Antenna a);

}  // namespace lobeview
