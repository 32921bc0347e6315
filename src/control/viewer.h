// The viewer's context: the one record of view state, the three antenna records, the display surface and the
// drawing context (the active plot frame, the pen, the drawing cache); beside them the record of the newer abilities
// (ViewExtras) and the further antennas that a comparison of many designs loads. Everything the viewer does is a plain
// procedure over one Viewer, passed explicitly, so that several viewers can live side by side (tests do that).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "control/bearing_cursor.h"
#include "control/view_extras.h"
#include "display/display_surface.h"
#include "display/file_watch.h"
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
  // The third to the eighth antenna (+, or named on the command line), stored beside the old two: index 2 is
  // further[0]. storedAntenna reaches all of them by index.
  std::array<AntennaPlot, kMaxAntennas - 2> further;
  int antennaCount = 0;  // antennas stored so far (by storeWorkingPlot), 1..8 once the first plot is shown
  ViewExtras extras;
  // Keys the front end takes for itself, listed in the second help box where it takes them (set by the program
  // before the run; the view's records are new with every run, these are not).
  bool savePictureKey = false;  // Ctrl+S saves the picture shown: the window
  bool fullScreenKey = false;   // F11 and Alt+Enter switch full screen: the window
  // Frequency sweeps (PgDn, PgUp): what keeps and steps them where this viewer has them (control/sweep.h). The
  // sweeps themselves stay with the kind of file that holds them (finder.convertedInput.sweeps).
  const struct SweepSupport* sweepSupport = nullptr;
  BearingCursorBase cursorBase;  // the last composition, kept while the bearing cursor is shown
  DisplaySurface surface;
  Plotter plotter;  // draws on surface
  std::string banner = "lobeview " LOBEVIEW_VERSION " - antenna radiation pattern viewer";
  std::string loadedFileName;                 // the file name of the last successful load
  std::string antennaFileName[kMaxAntennas];  // the file of each antenna (by storeWorkingPlot)
  std::function<void()> onMissingDriver;      // tells the user how to get a plot driver (the platform's words)
  // The error output: one line saying why a plot file could not be read (file, line, reason). May be empty.
  std::function<void(const std::string&)> writeError;
  PlotFileFinder finder;  // name resolution, with the directories it has read
  // The platform's watch over the antennas' files (window and terminal), and the command loop's wait that follows
  // them, both set by followFilesOnDisk (control/file_reload.h); null: the files are not followed, and the web
  // page, which never follows them, does not carry the code.
  FileWatch* fileWatch = nullptr;
  PlotDriver* wakeTarget = nullptr;  // the driver whose wait the watch's descriptor is to end
  // With no key pending: watch the files of the antennas now stored, read again what changed, or wait for a key or
  // a change.
  void (*idle)(Viewer&) = nullptr;

  // Observation for tests and benchmarks: the number of compositions, and when drawLog is on, the name of every
  // drawing step composePlot takes, in order.
  int compositionCount = 0;
  bool drawLogEnabled = false;
  std::vector<std::string> drawLog;
};

// What a front end gives the viewer before it runs, and all that it sets of it (main.cpp and web/web_main.cpp are
// the two; tests set what they observe). The driver is the front end's own inside the ScriptedDriver it owns.
struct FrontEnd {
  PlotDriver* driver = nullptr;                        // null: no graphics mode can be entered
  std::function<void(const std::string&)> writeError;  // one line saying why a plot file could not be read
  std::function<void()> onMissingDriver;               // tells the user how to get a plot driver
  ConvertedInput convertedInput;                       // foreign pattern files; empty: the finder's stays
};
// Precondition: the driver outlives the run.
void attachFrontEnd(Viewer& v, FrontEnd frontEnd);

// The stored antenna of an index: 0 the first, 1 the second, 2..7 the further ones. Precondition: 0 <= a < 8.
AntennaPlot& storedAntenna(Viewer& v, int a);
const AntennaPlot& storedAntenna(const Viewer& v, int a);
// The index of the antenna on display (composePlot's source).
int shownAntennaIndex(const Viewer& v);

}  // namespace lobeview
