// The display surface: the viewer's only road to the screen and the keyboard.
//
// Two screen modes. In the graphics mode there are two pages of 720 x 348 one-bit pixels, each held exactly as the
// monochrome adapter holds it (32 KB, four interleaved banks of 8192 bytes, 90 bytes per pixel row, pixel (x, y) is
// bit 7 - (x mod 8) of byte (y mod 4) * 8192 + (y div 4) * 90 + x div 8), and a grid of 80 x 25 text cells of 9 x 14
// pixels over them (row 25 is cut to 12 pixel rows). The surface keeps the modes, the keyboard and the calls the
// viewer makes; the pages and their mapping are the page raster's job (page_raster.h), the cells the text grid's
// (text_grid.h). Drawing goes to the active page, the screen shows the visible
// page; the plot driver is asked to present the visible page only when it changed. Graphics are drawn in world
// coordinates through a viewport and a world window; the scale factors are singles, the products are taken in double
// and rounded half to even. Beside the pixels each page keeps a text shadow: the code last written into each cell,
// 0 where nothing was written since the cell was cleared.
//
// In the text mode everything goes to the text console (the terminal the viewer was started from).
#pragma once

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "display/file_completion.h"
#include "display/page_raster.h"
#include "display/plot_driver.h"
#include "display/text_grid.h"

namespace lobeview {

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
  bool escaped = false;  // Esc left a prompt that may be left (readLine's escapable); number and text are empty
};

// Parses an answer line as readLine does. False when the answer is refused ("Redo from start").
bool parseNumberAnswer(std::string_view line, float& number);
bool parseTextAnswer(std::string_view line, std::string& text);

// The text of a number written through a field of n integer positions and m decimals (no "#" after a point: m = -1
// means the field has no point), exactly as printFormatted writes it, "%" overflow included.
std::string formatNumberField(float value, int integerPositions, int decimals);

// The text printFormatted writes for a picture and its items (written by printPicture).
std::string formatPicture(std::string_view picture, std::span<const FormatItem> items);

class DisplaySurface {
 public:
  explicit DisplaySurface(TextConsole& console);

  // Modes. The driver may be null: then the graphics mode cannot be entered.
  void attachDriver(PlotDriver* driver);
  // The window's title: given to the driver when the graphics mode is entered, and at once while it is in force.
  void setWindowTitle(std::string title);
  void enterGraphicsMode(int activePage, int visiblePage);  // throws GraphicsUnavailable
  void leaveGraphicsMode();
  bool inGraphicsMode() const { return graphicsMode_; }

  // Graphics mode only.
  // The text cursor follows the active page, as it is kept per page.
  void setPages(int activePage, int visiblePage) { raster_.setPages(activePage, visiblePage); }
  int activePage() const { return raster_.activePage(); }
  int visiblePage() const { return raster_.visiblePage(); }
  // corners in either order, inside the page
  void setViewport(int left, int top, int right, int bottom) { raster_.setViewport(left, top, right, bottom); }
  // corners in either order, x1 != x2, y1 != y2
  void setWorldWindow(float x1, float y1, float x2, float y2) { raster_.setWorldWindow(x1, y1, x2, y2); }
  void plotPoint(float x, float y) { raster_.plotPoint(x, y); }
  class PointPlotter;  // plotPoint for a run of points (below)
  // plotPoint(x, y) for every x of xs with every y of ys, in any order (lighting only sets bits); the graphics
  // cursor is left on (xs.back(), ys.back()), as nested loops over both leave it. Each coordinate is mapped once.
  void plotPointGrid(std::span<const float> xs, std::span<const float> ys) { raster_.plotPointGrid(xs, ys); }
  void drawLine(float x1, float y1, float x2, float y2) { raster_.drawLine(x1, y1, x2, y2); }
  // Lights recorded pixels on the active page as the plotPoint and drawLine calls that lit them would have, and
  // leaves the graphics cursor where those calls left it.
  void lightPixels(std::span<const LitByte> pixels, float cursorX, float cursorY) {
    raster_.lightPixels(pixels, cursorX, cursorY);
  }
  ViewportAndWindow viewportAndWindow() const { return raster_.viewportAndWindow(); }
  float graphicsCursorX() const { return raster_.cursorX(); }
  float graphicsCursorY() const { return raster_.cursorY(); }
  // Puts back the active page's pixels and text cells as saved from page() and textShadow() (a composition kept
  // so that the bearing cursor moves over it without composing it again). The text cursor is not moved.
  void restoreActivePage(const PageBytes& pixels, const TextShadow& cells);
  // The same for a part: the pixels of the box (left, top)-(right, bottom) (whole bytes; the box within the page)
  // and the text rows firstRow..lastRow (1..25), their cells and pixels. An empty row range restores no row.
  void restoreActivePart(const PageBytes& pixels, const TextShadow& cells, int left, int top, int right, int bottom,
                         int firstRow, int lastRow);

  // Both modes.
  void clearPage();
  void moveCursor(int row, int column) { grid_.moveCursor(row, column); }  // row 1..25, column 1..80
  int cursorRow() const { return grid_.cursorRow(); }
  int cursorColumn() const { return grid_.cursorColumn(); }  // 81 once column 80 has been written
  void printText(std::string_view text, bool lineEnd) { grid_.printText(text, lineEnd); }
  void setTextColour(int colour);  // text mode only: 7 or 15
  void printFormatted(std::string_view picture, std::span<const FormatItem> items, bool lineEnd);
  // Writes the text formatPicture made, as printFormatted writes it: printFormatted(picture, items, lineEnd) is
  // printPicture(formatPicture(picture, items), lineEnd).
  void printPicture(std::string_view formatted, bool lineEnd);
  // Forgets the runs of text kept to be written again faster, as a new run starts without them (the same pages).
  void forgetTextRuns() { grid_.forgetRuns(); }

  // Keyboard. pollKey never waits: "" when no key is pending, else one character or code 0 and a scan code.
  // Throws InputClosed when the driver reports a closed window or an exhausted script.
  std::string pollKey();
  // As pollKey, but a closed window or an exhausted script is KeyStatus::quit instead of InputClosed.
  DriverKey pollDriverKey();
  // Presents the visible page if it changed, then lets the driver wait briefly for the next event.
  void waitForInput();
  // The same, for at most maxMilliseconds (PlotDriver::kNoTimeLimit: as long as it takes).
  void waitForInputAtMost(int maxMilliseconds);
  // Shows the prompt, reads an edited line and parses it; asks again ("Redo from start") until it parses.
  // escapable: in the graphics mode Esc leaves the prompt (Answer::escaped), the typed text erased; otherwise Esc
  // is ignored as any other control key. Throws InputClosed.
  Answer readLine(std::string_view prompt, bool questionMark, AnswerKind kind, bool escapable = false);

  // What Tab offers at the graphics mode's prompts (none: Tab is ignored there, as every other control key).
  void setFileCompleter(FileCompleter complete) { fileCompleter_ = std::move(complete); }

  // Tells the driver that the graphics mode is about to be left (PlotDriver::leavingGraphicsMode), while the page
  // last shown is still the visible page. Graphics mode only; once.
  void writeFinalOutputs();

  // Presents the visible page now if it changed since it was last presented.
  void present();

  // Inspection (tests, dumps, drivers).
  const PageBytes& page(int n) const { return raster_.page(n); }
  const TextShadow& textShadow(int n) const { return grid_.shadow(n); }
  bool pixel(int page, int x, int y) const { return raster_.pixel(page, x, y); }
  int mapX(float x) const { return raster_.mapX(x); }  // world x to pixel column (unclipped)
  int mapY(float y) const { return raster_.mapY(y); }  // world y to pixel row (unclipped)
  float scaleX() const { return raster_.scaleX(); }
  float scaleY() const { return raster_.scaleY(); }
  int presentCount() const { return presentCount_; }

 private:
  using TextCursor = TextGrid::TextCursor;
  std::optional<std::string> readAnswerLine(bool escapable, std::string_view prompt);

  TextConsole& console_;
  PlotDriver* driver_ = nullptr;
  std::string windowTitle_ = "lobeview";
  bool graphicsMode_ = false;
  PageRaster raster_;
  TextGrid grid_{raster_, console_};
  int presentCount_ = 0;
  bool leavingAnnounced_ = false;
  int textColour_ = 7;
  FileCompleter fileCompleter_;
};

// Reads one answer line typed on a grid whose cells are a page's (the graphics mode's prompts, or a window that shows
// the text screen) at its cursor, and makes the line end after it; nextKey waits for the next key and returns it
// (throwing InputClosed when there is none to come). prompt is what stands before the answer on its row, written
// again when Tab lists names; complete may be null. nullopt only for Esc when escapable.
std::optional<std::string> editAnswerLine(TextGrid& grid, const std::function<std::string()>& nextKey, bool escapable,
                                          std::string_view prompt, const FileCompleter* complete);

// plotPoint for a run of points that nothing else draws between (the pen's segments): the page raster's
// PointPlotter over the surface's active page.
class DisplaySurface::PointPlotter : public PageRaster::PointPlotter {
 public:
  explicit PointPlotter(DisplaySurface& surface) : PageRaster::PointPlotter(surface.raster_) {}
};

}  // namespace lobeview
