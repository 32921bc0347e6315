// The plot-file loader: from the user's reply to a loaded working AntennaPlot.
#pragma once

#include <string>
#include <string_view>

#include "plotfile/antenna_plot.h"
#include "plotfile/plot_file_name.h"

namespace lobeview {

struct Viewer;

enum class LoadResult { loaded, notFound };

// Parses a whole plot file into plot (header lines, cuts, peaks, labels, gains relative to the peaks, -100 floor).
// Fields of a missing elevation block keep their values. Throws PlotFileError.
void parsePlotFile(std::string_view contents, AntennaPlot& plot);

// Reads an opened plot file whole. Throws PlotFileError when reading fails or the file is too large for one.
void readOpenedFile(const OpenedPlotFile& file, std::string& contents);

// Opens a regular file for reading, never blocking, with a case-insensitive fallback in its directory.
// False when it cannot be opened. Throws PlotFileError when reading fails after the open.
bool readPlotFile(const std::string& fileName, std::string& contents);

// Loads the file the reply names into v.working. "File not found" on the current screen and notFound when it cannot
// be opened; a read failure ends the run with "Error in plot file" (throws ExitRun).
LoadResult loadPlotFile(Viewer& v, std::string_view reply);  // on success sets v.loadedFileName

}  // namespace lobeview
