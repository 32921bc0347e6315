// Start-up and exit of a run.
#pragma once

#include <string_view>

namespace lobeview {

struct Viewer;

// Runs the viewer from the command-line text to the end of the run; returns the exit status.
int runViewer(Viewer& v, std::string_view commandLine);

// The steps of a run. startViewer and exitViewer never return (they end by throwing ExitRun).
[[noreturn]] void startViewer(Viewer& v, std::string_view commandLine);
// Start-up up to the first plot on page 0, without entering the command loop (startViewer's first six steps).
void startToFirstPlot(Viewer& v, std::string_view commandLine);
[[noreturn]] void exitViewer(Viewer& v, int status = 0);
void restoreTextScreen(Viewer& v);
[[noreturn]] void endWithBanner(Viewer& v, int status);

}  // namespace lobeview
