// The two doors of the display surface to the platform: the plot driver, which shows a graphics page and delivers
// keys while the graphics mode is in force, and the text console, the terminal the viewer was started from.
// Implementations live in pldriver/; the core only sees these interfaces.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/page_layout.h"

namespace lobeview {

enum class KeyStatus {
  none,  // nothing pending
  key,   // DriverKey::key holds the key as pollKey returns it
  quit,  // the window was closed, or the headless script has no more keys: the run ends normally
};

struct DriverKey {
  KeyStatus status = KeyStatus::none;
  std::string key;
};

class PlotDriver {
 public:
  virtual ~PlotDriver() = default;
  // Enters the graphics mode (opens the window). False when no display can be had.
  virtual bool open(std::string_view title) = 0;
  // Leaves the graphics mode (closes the window). Safe to call when not open.
  virtual void close() = 0;
  // Shows a page: 32,768 bytes in the adapter's layout. Called only when the shown page changed.
  virtual void present(const PageBytes& page) = 0;
  // Never waits.
  virtual DriverKey pollKey() = 0;
  // Waits up to maxMilliseconds (kNoTimeLimit: as long as it takes) for an event (a key, a close, an expose);
  // returns at once when one is pending.
  virtual void waitForInput(int maxMilliseconds) = 0;
  // The next wait, and only that one, also ends when fd becomes readable (a watched file changed), so that a wait
  // that does not take the change in (a prompt's) is not ended by it. A driver whose waits do not block has nothing
  // to do.
  virtual void setWakeDescriptor(int fd) { (void)fd; }
  // Called once before the graphics mode is left, while the page last shown is still the visible page. A driver
  // that keeps a last picture (the key script's snapshot) takes it here.
  virtual void leavingGraphicsMode() {}
  // Why the display could not be had, in the platform's words, after open() failed; empty when there is nothing to
  // add to the viewer's own message.
  virtual std::string failureReason() const { return {}; }
  // Names what the open window shows (its title bar); a driver without a title has nothing to do.
  virtual void setTitle(std::string_view title) { (void)title; }
  // A prompt on the page begins (true) or ends (false) reading its answer: a front end with a line field of its
  // own (the web page's) takes the answer's keys there and hands them on as keys typed on the plot. Most drivers
  // have nothing to do.
  virtual void readingAnswer(bool reading) { (void)reading; }
  // Says something the user must see beside the picture (a watched file that no longer reads), until the next key
  // or until it is taken away with an empty note: the window in its title, the terminal on its last row. A driver
  // with nowhere to say it has nothing to do.
  virtual void showNote(std::string_view note) { (void)note; }
  static constexpr int kNoTimeLimit = -1;
};

class TextConsole {
 public:
  virtual ~TextConsole() = default;
  // Characters are code page 437 codes; the console shows them as the terminal can (UTF-8 on Linux).
  virtual void write(std::string_view cp437) = 0;
  virtual void lineEnd() = 0;
  // Clears the screen and homes the cursor (only where that means something, e.g. on a terminal).
  virtual void clearScreen() = 0;
  // Text colour 15 (bright) or 7 (normal).
  virtual void setBright(bool bright) = 0;
  // One line typed by the user, without its line end; nullopt at the end of the input. The console itself
  // completes the line on the screen (a terminal echoes the Enter).
  virtual std::optional<std::string> readLine() = 0;
  // The graphics mode has been entered: a console that showed the text screen in the plot's window gives the window
  // up to the pages. Most consoles have nothing to do.
  virtual void graphicsModeEntered() {}
};

}  // namespace lobeview
