// The platform's watch over files on disk, so that the viewer can show a file again when it changes. Like the two
// interfaces of plot_driver.h it carries no platform type; pldriver/ implements it (inotify).
#pragma once

#include <string>
#include <vector>

namespace lobeview {

class FileWatch {
 public:
  virtual ~FileWatch() = default;
  // From now on the watch is over exactly these files (names as they were opened; a file may not exist yet).
  virtual void watch(const std::vector<std::string>& files) = 0;
  // Takes in what happened since the last call and gives the watched files that changed and have since stopped
  // changing (each once); never waits.
  virtual std::vector<std::string> settledChanges() = 0;
  // A descriptor that becomes readable when something happened to a watched file (for the driver's wait); -1 when
  // there is none.
  virtual int descriptor() const = 0;
  // How long until a change seen is taken as settled, in milliseconds; -1 when none is pending.
  virtual int millisecondsUntilSettled() const = 0;
};

}  // namespace lobeview
