// The terminal plot driver: the shown page as a picture in the terminal the viewer was started from (sixel, or
// kitty's graphics protocol where the terminal speaks it), keys from the same terminal in raw mode. For users who
// reach the viewer over SSH, where no window can open.
#pragma once

#include <memory>
#include <string_view>

#include "display/plot_driver.h"
#include "pldriver/window_driver.h"

namespace lobeview {

enum class TerminalPictures { none, sixel, kitty };

// What the terminal said about itself.
struct TerminalGraphics {
  TerminalPictures pictures = TerminalPictures::none;
  int pixelWidth = 0;  // the text area's size in pixels; 0 when the terminal did not say
  int pixelHeight = 0;
  int cellHeight = 0;  // 0 when unknown
  // The largest sixel image the terminal shows, as it says; 0 when it did not say (then 1000 x 1000, xterm's).
  int sixelMaxWidth = 0, sixelMaxHeight = 0;
  bool tmux = false;  // inside tmux: pictures are wrapped for its passthrough
};

// The answers to the driver's questions, as far as they have come: kitty's graphics answer, the text area's and a
// cell's size in pixels (CSI 14 t, CSI 16 t), the largest sixel image (CSI ? 2 ; 1 S), and the device attributes
// (CSI c), which every terminal answers and which come last. complete is set once the device attributes are in.
struct TerminalAnswers {
  bool kittyGraphics = false;
  bool sixel = false;
  int pixelWidth = 0, pixelHeight = 0, cellWidth = 0, cellHeight = 0;
  int sixelMaxWidth = 0, sixelMaxHeight = 0;
  bool complete = false;
};
TerminalAnswers parseTerminalAnswers(std::string_view bytes);

// Asks the terminal on standard input and output, waiting at most waitMilliseconds for the answers; no answer
// means no pictures. pictures is none at once when standard input or output is not a terminal.
TerminalGraphics probeTerminalGraphics(int waitMilliseconds);

// The largest whole scale whose picture (720 N x 522 N) fits the text area, keeping a text row free below a sixel
// picture (a terminal moves the cursor under it), and, for sixel, within the largest sixel image; 1 when the size
// is unknown or too small.
int terminalPictureScale(const TerminalGraphics& graphics);

// Precondition: graphics.pictures is not none.
std::unique_ptr<PlotDriver> makeTerminalGraphicsDriver(const TerminalGraphics& graphics, Phosphor phosphor);

}  // namespace lobeview
