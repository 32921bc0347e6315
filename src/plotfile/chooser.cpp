// The plot-file chooser: asks for a file name until a plot file has been loaded, lists the directory's plot files
// when the answer is empty, and offers to quit when there are none.
//
// Everything it writes goes to the text cursor of the current screen (the terminal at start-up, the shown graphics
// page for a second antenna), one line after another.
#include "plotfile/chooser.h"

#include <string>

#include "control/startup.h"
#include "control/viewer.h"
#include "plotfile/loader.h"
#include "plotfile/text_reader.h"

namespace lobeview {

namespace {

constexpr char kFilePrompt[] = "Enter plot filename [or <Enter> to list plot files]: ";
constexpr int kHeadingLines = 4;

// Shows the listing lines between its four heading lines and its closing summary line. False when there are none.
bool showPlotListing(Viewer& v) {
  const std::string listing = makePlotListing(".");
  TextReader reader(listing);
  v.surface.printText("", true);
  for (int i = 0; i < kHeadingLines && !reader.atEnd(); ++i) reader.readLine();
  if (reader.atEnd()) return false;
  // A line is shown only once it is known not to be the last one, the summary.
  for (;;) {
    const std::string line = reader.readLine();
    if (reader.atEnd()) return true;
    v.surface.printText(line, true);
  }
}

}  // namespace

void choosePlotFile(Viewer& v, bool withEmptyLine) {
  for (;;) {
    if (withEmptyLine) v.surface.printText("", true);
    withEmptyLine = true;
    const std::string reply = v.surface.readLine(kFilePrompt, false, AnswerKind::text).text;
    if (!reply.empty()) {
      if (loadPlotFile(v, reply) == LoadResult::loaded) return;
      // "File not found" has been written; the prompt follows on the next line.
      withEmptyLine = false;
      continue;
    }
    if (showPlotListing(v)) continue;

    v.surface.printText("No plot files in this directory", true);
    const Answer stay = v.surface.readLine("Quit [n]", true, AnswerKind::text);
    // An empty answer stays, as "n" does.
    if (stay.text.empty() || stay.text.starts_with('n') || stay.text.starts_with('N')) continue;
    exitViewer(v);
  }
}

}  // namespace lobeview
