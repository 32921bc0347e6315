// The terminal plot driver: the shown page as a picture in the terminal the viewer was started from (sixel, or
// kitty's graphics protocol where the terminal speaks it), keys from the same terminal in raw mode. For users who
// reach the viewer over SSH, where no window can open.
#pragma once

#include <memory>
#include <string_view>

#include "display/picture_scale.h"
#include "display/plot_driver.h"
#include "pldriver/window_driver.h"

namespace lobeview {

// What the terminal shows: no pictures, sixel or kitty pictures, or (chosen by the program when it shows none) the
// plot in text characters.
enum class TerminalPictures { none, sixel, kitty, text };

// What the terminal said about itself.
struct TerminalGraphics {
  TerminalPictures pictures = TerminalPictures::none;
  int pixelWidth = 0;  // the text area's size in pixels; 0 when the terminal did not say
  int pixelHeight = 0;
  int columns = 0;  // the text area's cells; 0 when unknown
  int rows = 0;
  int cellWidth = 0;  // a cell's size in pixels; 0 when unknown
  int cellHeight = 0;
  // The largest sixel image the terminal shows, as it says; 0 when it did not say (then 1000 x 1000, xterm's).
  int sixelMaxWidth = 0, sixelMaxHeight = 0;
  bool tmux = false;                // inside tmux: pictures are wrapped for its passthrough
  bool tmuxBlocksPictures = false;  // inside a tmux whose allow-passthrough is off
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

// At the end of the run: the terminal's answers to the questions about pictures that came after the last read (a
// slow link, a second answer through tmux) would be left for the shell, which would show them as typed ("62;4c").
// Asks the terminal's status, which it answers after everything it answered before, waits a bounded time for that
// answer and drops every answer up to it; keys typed meanwhile are given back to the terminal's input. Does nothing
// when no question was asked on this terminal.
void dropLateTerminalAnswers();

// The picture that fits the text area, keeping a text row free below a sixel picture (a terminal moves the cursor
// under it), and, for sixel, within the largest sixel image: the largest whole scale where one fits (every picture
// crosses the line to the terminal, and a whole scale's two colours are the cheapest to send), else the largest of
// the picture's shape, area-averaged; scale 1 when the size is unknown.
PictureSize terminalPictureSize(const TerminalGraphics& graphics);

// The line a text plot shows below the plot, or "" for none: inside tmux, how to let pictures through.
std::string textPlotNote(const TerminalGraphics& graphics);

// Precondition: graphics.pictures is not none.
std::unique_ptr<PlotDriver> makeTerminalGraphicsDriver(const TerminalGraphics& graphics, Phosphor phosphor);

}  // namespace lobeview
