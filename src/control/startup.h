// Start-up and exit of a run.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lobeview {

struct Viewer;

// Runs the viewer from the command-line text to the end of the run; returns the exit status. A comparison reply
// loads the second antenna at once, as A and that reply, then Space, would.
// Further replies load the third antenna on, as + and each reply would, before that Space.
int runViewer(Viewer& v, std::string_view commandLine, std::string_view comparisonReply = {},
              std::span<const std::string> furtherReplies = {});
// The same from the command line's PLOTFILE words (one name, or up to eight plot files: plotFilesOfWords).
int runViewer(Viewer& v, const std::vector<std::string>& plotFileWords);

// The steps of a run. startViewer returns the exit status where the run ends in the command loop (Esc, a closed
// window, the end of the key script) or at a prompt whose input ended; the other ends (the quit answer, an
// unreadable file, no plot driver) leave it by throwing ExitRun, which runViewer turns into its result.
int startViewer(Viewer& v, std::string_view commandLine, std::string_view comparisonReply = {},
                std::span<const std::string> furtherReplies = {});
// pi/180 as start-up computes it (Plotter.degreesToRadians).
float computeDegreesToRadians();
// Start-up up to the first plot on page 0 (and the comparison, when one is named), without entering the command
// loop (startViewer's first six steps).
void startToFirstPlot(Viewer& v, std::string_view commandLine, std::string_view comparisonReply = {},
                      std::span<const std::string> furtherReplies = {});
// The file prompt until a plot file is in v.working (true); the quit answer ends the run. escapable: Esc leaves the
// prompt with nothing loaded (false).
bool choosePlotFileOrQuit(Viewer& v, bool withEmptyLine, bool escapable = false);
// Back to the text screen, the banner unless the exit is quiet; returns status.
int exitViewer(Viewer& v, int status = 0);
void restoreTextScreen(Viewer& v);
int endWithBanner(Viewer& v, int status);

}  // namespace lobeview
