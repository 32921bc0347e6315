// The text screen in the window: the console's characters go into the cells of a page of its own, drawn with the
// graphics mode's glyphs, and the page is handed to the window before each wait for a key.
#include "pldriver/window_console.h"

#include <utility>

#include "display/display_surface.h"

namespace lobeview {

WindowTextConsole::WindowTextConsole(PlotDriver& window, TextConsole& terminal, std::string title,
                                     FileCompleter complete)
    : window_(window), terminal_(terminal), title_(std::move(title)), complete_(std::move(complete)) {
  raster_.open(0, 0);
  grid_.setOnPage(true);
}

void WindowTextConsole::write(std::string_view cp437) {
  if (handedOver_) return terminal_.write(cp437);
  grid_.printText(cp437, false);
}

void WindowTextConsole::lineEnd() {
  if (handedOver_) return terminal_.lineEnd();
  grid_.lineEnd();
}

// The text phase clears its screen only at the end of the run (the quit answer, the window closed at a prompt):
// what follows, the banner, goes to the terminal as at every other end, and the window closes with the run.
void WindowTextConsole::clearScreen() {
  if (opened_) handedOver_ = true;
  if (handedOver_) return terminal_.clearScreen();
  raster_.clearViewport();
  grid_.forgetCellsIn(raster_.viewport());
  grid_.moveCursor(1, 1);
}

// One colour on a page of lit and dark pixels: bright text looks as the rest.
void WindowTextConsole::setBright(bool bright) {
  if (handedOver_) terminal_.setBright(bright);
}

void WindowTextConsole::showErrorLine(std::string_view text) {
  if (handedOver_) return;
  if (grid_.cursorColumn() != 1) grid_.lineEnd();
  grid_.printText(text, true);
}

// What stands on the cursor's row before it: the prompt an answer is read after.
std::string WindowTextConsole::textBeforeCursor() const {
  const TextShadow& cells = grid_.shadow(0);
  std::string text;
  for (int c = 0; c < grid_.cursorColumn() - 1 && c < kTextColumns; ++c) {
    const std::uint8_t code = cells[std::size_t((grid_.cursorRow() - 1) * kTextColumns + c)];
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  return text;
}

// The window is shown the text screen as it stands, then asked for its next key.
std::string WindowTextConsole::nextKey() {
  for (;;) {
    const PageBytes& shown = raster_.page(0);
    if (!presentedAny_ || shown != presented_) {
      window_.present(shown);
      presented_ = shown;
      presentedAny_ = true;
    }
    DriverKey key = window_.pollKey();
    if (key.status == KeyStatus::quit) throw InputClosed{0};
    if (key.status == KeyStatus::key && !key.key.empty()) return std::move(key.key);
    window_.waitForInput(PlotDriver::kNoTimeLimit);
  }
}

std::optional<std::string> WindowTextConsole::readLine() {
  if (!handedOver_ && !opened_) {
    opened_ = window_.open(title_);
    if (!opened_) {
      // No window after all: the terminal asks, the prompt written there again.
      handedOver_ = true;
      terminal_.write(textBeforeCursor());
    }
  }
  if (handedOver_) return terminal_.readLine();
  // The prompt is what stands before the cursor on its row, written again when Tab lists names.
  return editAnswerLine(
      grid_, [this] { return nextKey(); }, false, textBeforeCursor(), complete_ ? &complete_ : nullptr);
}

}  // namespace lobeview
