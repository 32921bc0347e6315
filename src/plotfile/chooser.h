// The plot-file chooser: the file-name prompt, the listing of the directory's plot files and the quit question.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "display/display_surface.h"
#include "display/file_completion.h"
#include "plotfile/antenna_plot.h"
#include "plotfile/loader.h"
#include "plotfile/plot_file_name.h"

namespace lobeview {

// The listing of the files of a directory that a file prompt opens, laid out as the old wide directory listing: four
// heading lines, the names several to a line, one closing summary line; no names: the four heading lines only.
// Lines end in CR LF. Listed are the plot files (.plt in any letter case) and, when also is given, the files of the
// kind it converts (recognised by their content: nec2c output, NEC input decks and the other formats the import
// room reads), so that the listing offers what the prompt would open.
std::string makePlotListing(const std::string& directory, const ConvertedInput* also = nullptr);

// Tab at a file prompt: completes typed (a path, or a name in the current directory; a leading double quote is kept
// out of the path) from what the prompt opens there, as the listing finds it, and directories (with a "/"). Names
// that begin with a dot only when the typed name does.
FileCompletion completeFileName(std::string_view typed, const ConvertedInput* also = nullptr);

// What the chooser works with: the screen it asks on, the name rules, the record that receives the file, the
// quiet-exit flag a reply may set (to 1), where the reason for a file that cannot be read goes (may be empty), and
// whether Esc at the prompt or the quit question leaves the chooser with nothing loaded (a graphics-mode prompt for
// a further antenna, which has a plot to go back to).
struct PlotFileChoice {
  DisplaySurface& surface;
  PlotFileFinder& finder;
  AntennaPlot& plot;
  std::int16_t& quietExit;
  std::function<void(const LoadFailure&)> reportFailure;
  bool escapable = false;
};

enum class ChooseOutcome { loaded, quit, escaped };

struct ChooseResult {
  ChooseOutcome outcome = ChooseOutcome::quit;
  std::string fileName;  // loaded: the file
};

// Asks until a plot file has been loaded into choice.plot, until the user answers the quit question with a yes, or
// (choice.escapable) until Esc is pressed. A name that cannot be opened gets "File not found", a file that cannot be
// read "Error in plot file" (its reason to reportFailure), and the prompt again; choice.plot changes only when a whole
// file has loaded.
ChooseResult choosePlotFile(const PlotFileChoice& choice, bool withEmptyLine);

}  // namespace lobeview
