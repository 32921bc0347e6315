// Ending a run on SIGINT, SIGTERM and SIGHUP, and leaving the terminal as it was found however the run ends or stops.
#pragma once

#include <termios.h>

#include <string_view>

namespace lobeview {

// From now on, each of the three signals ends the process at once with status 128 + the signal's number, after the
// terminal is given back (below) and the temporary file of a write in progress is removed (the file it was to
// replace stays as it was); a window goes with the process's display connection. SIGXFSZ is ignored, so that a
// file size limit is a failed write with a message. The other signals that end a process (SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF; those not ignored when the run began) give the terminal back and remove the
// temporary file before they take their default course; SIGTSTP gives it back before the stop.
void endRunOnSignals();

// The terminal console reports here whether it left the bright colour on.
void noteBrightText(bool on);

// The terminal graphics driver, while it has the terminal in raw mode with a picture on it, and the line editor,
// while it reads a line, leave here the modes to put back and the bytes that take the picture away; restoreTerminal
// then runs on the three signals, on an abort and at exit, until forgetTerminalModes. The sequence is cut at 255 bytes.
void noteTerminalModes(int fd, const termios& modes, std::string_view sequence);
void forgetTerminalModes();

// After noteTerminalModes, the modes and the bytes that take the terminal again when the run is continued after a
// stop (SIGTSTP puts the noted terminal back before it stops the process; SIGCONT puts these); then
// terminalTakenBack() is true once, for the driver to draw its page again.
void noteTerminalTakeBack(const termios& modes, std::string_view sequence);
bool terminalTakenBack();
// Readable once the run has been continued after a stop (-1 before noteTerminalTakeBack): a driver waits on it
// beside its input, so that a stop just before the wait does not leave the page undrawn.
int continuedDescriptor();

// Puts the noted modes back and writes the noted bytes, once; async-signal-safe.
void restoreTerminal();

}  // namespace lobeview
