// Ending a run on SIGINT, SIGTERM and SIGHUP.
#pragma once

namespace lobeview {

// From now on, each of the three signals ends the process at once with status 128 + the signal's number. The
// viewer changes no terminal mode and keeps no temporary file, so there is nothing to undo but a bright text colour;
// the window goes with the process's display connection.
void endRunOnSignals();

// The terminal console reports here whether it left the bright colour on.
void noteBrightText(bool on);

}  // namespace lobeview
