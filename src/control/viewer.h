// The viewer's context: the one record of view state, the three antenna records, the active plot frame and the
// display surface. Everything the viewer does is a plain procedure over one Viewer, passed explicitly, so that
// several viewers can live side by side (tests do that).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/display_surface.h"
#include "draw/draw_cache.h"
#include "draw/plot_frame.h"
#include "plotfile/antenna_plot.h"
#include "plotfile/plot_file_name.h"

namespace lobeview {

// Flags hold -1 for true and 0 for false and are toggled by bitwise complement.
using Flag = std::int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline Flag toggled(Flag f) { return static_cast<Flag>(~f); }

enum Antenna { kFirstAntenna = 0, kSecondAntenna = 1 };

struct ViewState {
  Flag polarPlot = kTrue;
  Flag logScale = kTrue;
  Flag elevationView = kFalse;
  float cutoffDb = -50.0f;  // always negative
  Flag comparisonLoaded = kFalse;
  Flag showingSecond = kFalse;
  Flag relativeGain = kFalse;
  std::int16_t visiblePage = 0;
  Flag firstPageStale = kFalse;
  Flag secondPageStale = kFalse;
  float azimuthOffsetDb[2] = {0.0f, 0.0f};    // [kFirstAntenna], [kSecondAntenna]
  float elevationOffsetDb[2] = {0.0f, 0.0f};  // [kFirstAntenna], [kSecondAntenna]
  std::int16_t sweepDegrees = 0;
  std::int16_t quietExit = 0;
};

// Ends the run with an exit status. Thrown by endWithBanner and the other ends of a run, caught by runViewer.
struct ExitRun {
  int status = 0;
};

struct Viewer {
  explicit Viewer(TextConsole& console) : surface(console) {}

  ViewState view;
  AntennaPlot working;
  AntennaPlot first;
  AntennaPlot second;
  PlotFrame frame;
  DisplaySurface surface;
  float degreesToRadians = 0.0f;
  std::string banner = "lobeview " LOBEVIEW_VERSION " - antenna radiation pattern viewer";
  std::string loadedFileName;             // the file name of the last successful load (set by loadPlotFile)
  std::function<void()> onMissingDriver;  // tells the user how to get a plot driver (the platform's words)
  PlotFileFinder finder;                  // name resolution, with the directories it has read
  DrawCache drawCache;                    // grids, radii and angles kept between compositions

  // Observation for tests and benchmarks: the number of compositions, and when drawLog is on, the name of every
  // drawing step composePlot takes, in order.
  int compositionCount = 0;
  bool drawLogEnabled = false;
  std::vector<std::string> drawLog;
};

AntennaPlot& storedAntenna(Viewer& v, Antenna a);

}  // namespace lobeview
