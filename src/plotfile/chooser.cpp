// The plot-file chooser: asks for a file name until a plot file has been loaded, lists the directory's plot files
// when the answer is empty, and offers to quit when there are none.
//
// Everything it writes goes to the text cursor of the current screen (the terminal at start-up, the shown graphics
// page for a second antenna), one line after another.
#include "plotfile/chooser.h"

#include <string>

#include "plotfile/text_reader.h"

namespace lobeview {

namespace {

constexpr char kFilePrompt[] = "Enter plot filename [or <Enter> to list plot files]: ";
constexpr int kHeadingLines = 4;

// Shows the listing lines between its four heading lines and its closing summary line. False when there are none.
bool showPlotListing(DisplaySurface& surface, const ConvertedInput& also) {
  const std::string listing = makePlotListing(".", &also);
  TextReader reader(listing);
  surface.printText("", true);
  for (int i = 0; i < kHeadingLines && !reader.atEnd(); ++i) reader.readLine();
  if (reader.atEnd()) return false;
  // A line is shown only once it is known not to be the last one, the summary.
  for (;;) {
    const std::string line = reader.readLine();
    if (reader.atEnd()) return true;
    surface.printText(line, true);
  }
}

}  // namespace

ChooseResult choosePlotFile(const PlotFileChoice& choice, bool withEmptyLine) {
  DisplaySurface& surface = choice.surface;
  for (;;) {
    if (withEmptyLine) surface.printText("", true);
    withEmptyLine = true;
    const Answer answer = surface.readLine(kFilePrompt, false, AnswerKind::text, choice.escapable);
    if (answer.escaped) return {ChooseOutcome::escaped, {}};
    const std::string& reply = answer.text;
    if (!reply.empty()) {
      const LoadResult load = loadPlotFile(choice.finder, reply, choice.plot);
      if (load.quietExit) choice.quietExit = 1;  // also when the file then cannot be opened
      if (load.outcome == LoadOutcome::loaded) return {ChooseOutcome::loaded, load.fileName};
      // A file that cannot be read is one more wrong answer: the antennas on screen and the session stay.
      if (load.outcome == LoadOutcome::unreadable) {
        if (choice.reportFailure) choice.reportFailure(load.failure);
        surface.printText(kErrorInPlotFile, true);
      } else {
        surface.printText(kFileNotFound, true);
      }
      // The prompt follows on the next line.
      withEmptyLine = false;
      continue;
    }
    if (showPlotListing(surface, choice.finder.convertedInput)) continue;

    surface.printText("No plot files in this directory", true);
    const Answer stay = surface.readLine("Quit [n]", true, AnswerKind::text, choice.escapable);
    if (stay.escaped) return {ChooseOutcome::escaped, {}};
    // An empty answer stays, as "n" does.
    if (stay.text.empty() || stay.text.starts_with('n') || stay.text.starts_with('N')) continue;
    return {ChooseOutcome::quit, {}};
  }
}

}  // namespace lobeview
