// The plot-file loader: from the user's reply to a loaded AntennaPlot, or the reason why not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plotfile/antenna_plot.h"
#include "plotfile/plot_file_name.h"

namespace lobeview {

// Parses a whole plot file into plot (header lines, cuts, peaks, labels, gains relative to the peaks, -100 floor).
// Fields of a missing elevation block keep their values. The header lines are kept as the file has them. Throws
// PlotFileError.
void parsePlotFile(std::string_view contents, AntennaPlot& plot);
// As parsePlotFile into a fresh record, for a text known to be a plot file (one a conversion made): no copy is
// made, so a failure leaves part of the file in plot. Throws PlotFileError.
void parseFreshPlotFile(std::string_view contents, AntennaPlot& plot);

// Reads an opened plot file whole. Throws PlotFileError (kind file) when reading fails or the file is larger than
// any plot file, std::bad_alloc when its contents do not fit in memory.
void readOpenedFile(const OpenedPlotFile& file, std::string& contents);

// Opens a regular file for reading, never blocking, with a case-insensitive fallback in its directory, and reads it
// whole. False when it cannot be opened. Throws as readOpenedFile.
bool readPlotFile(const std::string& fileName, std::string& contents);

// What the viewer says, on the screen and in the report, of a name that leads to no file and of a file that cannot
// be read.
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kErrorInPlotFile = "Error in plot file";

// Why a file that was opened could not be loaded.
struct LoadFailure {
  std::string fileName;
  std::size_t line = 0;  // from 1; 0 when the failure is the file's as a whole (too large, a read error)
  std::string cause;     // "end of file where the 33rd azimuth value was expected"
};
// "yagi.plt:37: end of file where the 33rd azimuth value was expected", the line left out when it is 0.
std::string describeLoadFailure(const LoadFailure& failure);

enum class LoadOutcome { loaded, notFound, unreadable };

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::notFound;
  std::string fileName;    // the file that was opened (loaded, unreadable)
  bool quietExit = false;  // the reply asked for the quiet exit, whatever the outcome
  LoadFailure failure;     // unreadable
};

// How the header lines are stored: for the screen (a line written in UTF-8 becomes code page 437, a character the
// code page lacks "?"), or as the file has them.
enum class HeaderText { screen, asRead };

// Loads the file the reply names (name rules in plot_file_name.h) into plot. The file is read into a scratch record
// and plot is written only when the whole file has loaded: on notFound and unreadable it is as it was. Writes
// nothing to any screen; the caller says what happened.
LoadResult loadPlotFile(PlotFileFinder& finder, std::string_view reply, AntennaPlot& plot,
                        HeaderText headers = HeaderText::screen);
// The same for a file the finder has found already (found.file open, or not found), so that a caller that looked
// first does not open the file twice.
LoadResult loadFoundPlotFile(PlotFileFinder& finder, PlotFileFinder::Result found, AntennaPlot& plot,
                             HeaderText headers = HeaderText::screen);

// What a caller that loads many files one after the other keeps from one to the next, so that a file costs no new
// memory: its bytes and the record it is read into.
struct LoadScratch {
  std::string contents;
  AntennaPlot plot;
};
// The same into scratch.plot, which afterwards holds whatever was read: the whole file when it loaded. Its
// elevation fields stay as they were when the file has no elevation block.
LoadResult loadFoundPlotFile(PlotFileFinder& finder, PlotFileFinder::Result found, LoadScratch& scratch,
                             HeaderText headers = HeaderText::screen);

}  // namespace lobeview
