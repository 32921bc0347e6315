// The display surface: the viewer's only road to the screen and the keyboard.
//
// Two screen modes. In the graphics mode there are two pages of 720 x 348 one-bit pixels, each held exactly as the
// monochrome adapter holds it (32 KB, four interleaved banks of 8192 bytes, 90 bytes per pixel row, pixel (x, y) is
// bit 7 - (x mod 8) of byte (y mod 4) * 8192 + (y div 4) * 90 + x div 8), and a grid of 80 x 25 text cells of 9 x 14
// pixels over them (row 25 is cut to 12 pixel rows). Drawing goes to the active page, the screen shows the visible
// page; the plot driver is asked to present the visible page only when it changed. Graphics are drawn in world
// coordinates through a viewport and a world window; the scale factors are singles, the products are taken in double
// and rounded half to even. Beside the pixels each page keeps a text shadow: the code last written into each cell,
// 0 where nothing was written since the cell was cleared.
//
// In the text mode everything goes to the text console (the terminal the viewer was started from).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "display/plot_driver.h"

namespace lobeview {

inline constexpr int kPageWidth = 720;
inline constexpr int kPageHeight = 348;
inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 80;
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 14;
inline constexpr int kGlyphRows = 14;
inline constexpr int kLongestAnswer = 255;  // characters readLine accepts; further typing is refused

using TextShadow = std::array<std::uint8_t, kTextRows * kTextColumns>;

// 8 x 14 code page 437 glyphs, one byte per pixel row, bit 7 the leftmost pixel (generated at build time).
extern const std::uint8_t kGlyphTable[256][kGlyphRows];

// enterGraphicsMode fails with this when there is no plot driver or the driver cannot open its display.
struct GraphicsUnavailable {};

// The keyboard has no more input: the window was closed or the key script ran out (status 0), or the standard
// input ended at a text-mode prompt (status 1). The viewer ends its run when it sees this.
struct InputClosed {
  int status = 0;
};

// One item of printFormatted: a string for an "&" field, a single for a number field.
using FormatItem = std::variant<std::string_view, float>;

enum class AnswerKind { number, text };
struct Answer {
  float number = 0.0f;
  std::string text;
};

// Parses an answer line as readLine does. False when the answer is refused ("Redo from start").
bool parseNumberAnswer(std::string_view line, float& number);
bool parseTextAnswer(std::string_view line, std::string& text);

// The text of a number written through a field of n integer positions and m decimals (no "#" after a point: m = -1
// means the field has no point), exactly as printFormatted writes it, "%" overflow included.
std::string formatNumberField(float value, int integerPositions, int decimals);

class DisplaySurface {
 public:
  explicit DisplaySurface(TextConsole& console);

  // Modes. The driver may be null: then the graphics mode cannot be entered.
  void attachDriver(PlotDriver* driver) { driver_ = driver; }
  void setWindowTitle(std::string title) { windowTitle_ = std::move(title); }
  void enterGraphicsMode(int activePage, int visiblePage);  // throws GraphicsUnavailable
  void leaveGraphicsMode();
  bool inGraphicsMode() const { return graphicsMode_; }

  // Graphics mode only.
  void setPages(int activePage, int visiblePage);
  int activePage() const { return activePage_; }
  int visiblePage() const { return visiblePage_; }
  void setViewport(int left, int top, int right, int bottom);  // corners in either order, inside the page
  void setWorldWindow(float x1, float y1, float x2, float y2);  // corners in either order, x1 != x2, y1 != y2
  void plotPoint(float x, float y);
  void drawLine(float x1, float y1, float x2, float y2);

  // Both modes.
  void clearPage();
  void moveCursor(int row, int column);  // row 1..25, column 1..80
  int cursorRow() const;
  int cursorColumn() const;  // 81 once column 80 has been written
  void printText(std::string_view text, bool lineEnd);
  void setTextColour(int colour);  // text mode only: 7 or 15
  void printFormatted(std::string_view picture, std::span<const FormatItem> items, bool lineEnd);

  // Keyboard. pollKey never waits: "" when no key is pending, else one character or code 0 and a scan code.
  // Throws InputClosed when the driver reports a closed window or an exhausted script.
  std::string pollKey();
  // Presents the visible page if it changed, then lets the driver wait briefly for the next event.
  void waitForInput();
  // Shows the prompt, reads an edited line and parses it; asks again ("Redo from start") until it parses.
  // Throws InputClosed.
  Answer readLine(std::string_view prompt, bool questionMark, AnswerKind kind);

  // Keys fed before any live key (the --keys script). When a poll finds the script used up, the hook set with
  // setFinalOutputHook runs once.
  void setKeyScript(std::vector<std::string> keys);
  // The snapshot and dump writer; runs once, at the first of: the script running out, writeFinalOutputs().
  void setFinalOutputHook(std::function<void()> hook) { finalOutputHook_ = std::move(hook); }
  void writeFinalOutputs();

  // Presents the visible page now if it changed since it was last presented.
  void present();

  // Inspection (tests, dumps, drivers).
  const PageBytes& page(int n) const { return pages_[n]; }
  const TextShadow& textShadow(int n) const { return shadows_[n]; }
  bool pixel(int page, int x, int y) const;
  int mapX(float x) const;  // world x to pixel column (unclipped)
  int mapY(float y) const;  // world y to pixel row (unclipped)
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  int presentCount() const { return presentCount_; }

 private:
  struct TextCursor {
    int row = 1;
    int column = 1;
  };
  struct Viewport {
    int left = 0, top = 0, right = kPageWidth - 1, bottom = kPageHeight - 1;
  };

  void writeCharacter(std::uint8_t code);
  void lineEnd();
  void scrollTextArea();
  void lightPixel(int x, int y);
  void updateScale();
  std::string readAnswerLine();
  TextCursor& cursor();
  const TextCursor& cursor() const;

  TextConsole& console_;
  PlotDriver* driver_ = nullptr;
  std::string windowTitle_ = "lobeview";
  bool graphicsMode_ = false;
  int activePage_ = 0;
  int visiblePage_ = 0;
  std::array<PageBytes, 2> pages_{};
  std::array<TextShadow, 2> shadows_{};
  std::array<TextCursor, 2> pageCursors_{};
  TextCursor textModeCursor_;
  Viewport viewport_;
  bool hasWindow_ = false;
  float xmin_ = 0, ymin_ = 0, xmax_ = 1, ymax_ = 1;
  float scaleX_ = 1, scaleY_ = 1;
  // The mapping as plotPoint takes it: pixel x = left + round((x - mapOriginX_) * mapFactorX_), pixel y = top +
  // round((mapOriginY_ - y) * mapFactorY_); the window's xmin, ymax and scale factors, or the identity.
  double mapOriginX_ = 0, mapOriginY_ = 0, mapFactorX_ = 1, mapFactorY_ = -1;
  // The largest unrounded offsets from the viewport's top-left corner, in pixels, that still round into it.
  double lastInsideX_ = 0, lastInsideY_ = 0;  // set by updateScale, first in the constructor
  float cursorX_ = 0, cursorY_ = 0;  // graphics cursor, world units
  bool visibleDirty_ = true;
  int presentCount_ = 0;
  std::vector<std::string> script_;
  std::size_t scriptNext_ = 0;
  bool finalOutputsWritten_ = false;
  std::function<void()> finalOutputHook_;
  int textColour_ = 7;
};

}  // namespace lobeview
