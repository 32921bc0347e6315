// Following the files of the antennas on disk: a file that changed is read again and the plots redrawn in place.
#pragma once

namespace lobeview {

struct Viewer;
class FileWatch;
class PlotDriver;

// From now on the viewer follows its antennas' files through watch, and the waits of driver (the live driver, under
// any key script) end also on the watch's descriptor (the command loop calls reloadOrWait when it has
// no key).
void followFilesOnDisk(Viewer& v, FileWatch& watch, PlotDriver& driver);

// Puts the files of the stored antennas under the viewer's watch (Viewer::fileWatch; nothing without one).
void watchAntennaFiles(Viewer& v);
// Reads again every antenna file the watch reports settled and redraws the pages they are on, the view kept. A
// file that cannot be read again keeps the pattern shown; why goes to the error output. True when something was
// redrawn. Graphics mode only.
bool reloadChangedFiles(Viewer& v);
// The command loop's wait with no key pending: the stored antennas' files are watched, what settled is read again,
// else the driver waits for a key, a change, or the time a change needs to settle.
void reloadOrWait(Viewer& v);

}  // namespace lobeview
