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

#include "base/portability.h"
#include "display/plot_driver.h"
#include "display/scripted_driver.h"

namespace lobeview {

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
  bool escaped = false;  // Esc left a prompt that may be left (readLine's escapable); number and text are empty
};

// Parses an answer line as readLine does. False when the answer is refused ("Redo from start").
bool parseNumberAnswer(std::string_view line, float& number);
bool parseTextAnswer(std::string_view line, std::string& text);

// The world-to-pixel mapping (the page layout is in page_layout.h), shared by plotPoint and the pen's PointPlotter so
// that both take exactly the same steps.
namespace pixel_mapping {

// Nearest integer, a half going to the even neighbour (nearbyint in the default rounding mode), of a value within
// +-2^51: adding 1.5 * 2^52 leaves no fractional bits, so the addition itself rounds, half to even, and taking the
// constant away again is exact. That is nearbyint without the library call plotting would otherwise make twice
// per point.
static_assert(FLT_EVAL_METHOD == 0, "the rounding below needs double arithmetic in double precision");
inline int roundNear(double v) {
  constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52
  return static_cast<int>((v + kRoundingShift) - kRoundingShift);
}

// As roundNear, for a value known to lie within +-2^31 (a pixel offset inside the page): the sum above lies in
// [2^52, 2^53], where doubles are the integers and their bits count up one by one, so its low 32 bits are the
// nearest integer itself, and taking the constant away and converting are not needed.
inline int roundNearSmall(double v) {
  constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52, its low 32 bits 0
  return static_cast<int>(static_cast<std::uint32_t>(bitCast<std::uint64_t>(v + kRoundingShift)));
}

// Mapped points are kept within this many pixels of the page so that integer arithmetic cannot overflow; a world
// point that far out is invisible either way, and a line to it keeps its direction to a fraction of a pixel.
inline constexpr double kFarPixel = 1.0e6;

// As roundNear, first holding the value within kFarPixel; NaN goes to the far left (std::max(-k, NaN) is -k).
inline int roundPixel(double v) { return roundNear(std::min(std::max(-kFarPixel, v), kFarPixel)); }

// The mapping of a world point to its pixel, as plotPoint takes it: pixel x = left + round((x - originX) *
// factorX), pixel y = top + round((originY - y) * factorY), with the window's xmin, ymax and scale factors, or the
// identity. Whether the pixel lies in the viewport is decided on the unrounded offsets from the viewport's top-left
// corner, against the limits that rounding half to even implies (lastInsideX and Y, the largest offsets that still
// round into it), so that a point outside is turned away before it is rounded, and NaN with it.
//
// The origin and the factors are kept as the singles they are. Kept as doubles converted from the singles, they
// came out of g++ 12 at -O3 as the unrounded quotients whenever the viewport changed under a window, which moved
// dots by a column in Release builds only.
struct PointMap {
  float originX = 0, originY = 0, factorX = 1, factorY = -1;
  double lastInsideX = 0, lastInsideY = 0;
  int left = 0, top = 0;

  // The page byte and the bit of the pixel that world point (x, y) lights; false when it lies outside the viewport.
  bool locate(float x, float y, unsigned& offset, unsigned& bit) const {
    const double fx = (double(x) - double(originX)) * double(factorX);
    const double fy = (double(originY) - double(y)) * double(factorY);
    if (!(fx >= -0.5 && fx <= lastInsideX && fy >= -0.5 && fy <= lastInsideY)) return false;
    pixelOf(fx, fy, offset, bit);
    return true;
  }

  // As locate, for a point known to lie in the viewport (locate accepts it), without looking again.
  void locateInside(float x, float y, unsigned& offset, unsigned& bit) const {
    pixelOf((double(x) - double(originX)) * double(factorX), (double(originY) - double(y)) * double(factorY), offset,
            bit);
  }

  // The two halves of locate: the column (byte within the row and bit) of world x and the row of world y, each
  // false where locate would turn the point away on that coordinate. A point lies in the viewport when both halves
  // do, and then its byte is the row's offset plus the column's byte.
  bool locateColumn(float x, unsigned& byte, unsigned& bit) const {
    const double fx = (double(x) - double(originX)) * double(factorX);
    if (!(fx >= -0.5 && fx <= lastInsideX)) return false;
    const auto px = static_cast<unsigned>(left + roundNearSmall(fx));
    byte = px >> 3;
    bit = 0x80u >> (px & 7u);
    return true;
  }
  bool locateRow(float y, unsigned& rowOffset) const {
    const double fy = (double(originY) - double(y)) * double(factorY);
    if (!(fy >= -0.5 && fy <= lastInsideY)) return false;
    rowOffset = kRowOffsets[static_cast<unsigned>(top + roundNearSmall(fy))];
    return true;
  }

  // Whether two world x (or y) values both lie beyond the same edge of the viewport, left of it or right of it
  // (above it or below it). The mapping is monotonic, so every value between them does too, and no point there
  // is drawn, whatever its other coordinate. False for NaN.
  bool beyondSameColumnEdge(float a, float b) const {
    const double fa = (double(a) - double(originX)) * double(factorX);
    const double fb = (double(b) - double(originX)) * double(factorX);
    return (fa < -0.5 && fb < -0.5) || (fa > lastInsideX && fb > lastInsideX);
  }
  bool beyondSameRowEdge(float a, float b) const {
    const double fa = (double(originY) - double(a)) * double(factorY);
    const double fb = (double(originY) - double(b)) * double(factorY);
    return (fa < -0.5 && fb < -0.5) || (fa > lastInsideY && fb > lastInsideY);
  }

  // The byte and bit of the pixel at offsets (fx, fy) from the viewport's corner, both in the viewport.
  void pixelOf(double fx, double fy, unsigned& offset, unsigned& bit) const {
    const auto px = static_cast<unsigned>(left + roundNearSmall(fx));
    const auto py = static_cast<unsigned>(top + roundNearSmall(fy));
    offset = kRowOffsets[py] + (px >> 3);
    bit = 0x80u >> (px & 7u);
  }

  // The pixel column and row of a world coordinate, not clipped (mapX and mapY).
  int pixelX(float x) const { return left + roundPixel((double(x) - double(originX)) * double(factorX)); }
  int pixelY(float y) const { return top + roundPixel((double(originY) - double(y)) * double(factorY)); }
};

}  // namespace pixel_mapping

// One byte of page memory and the pixels to light in it (bit 7 the leftmost): drawing that was recorded once and is
// replayed into later pages (lightPixels).
struct LitByte {
  std::uint16_t offset;  // 0..kPageBytes - 1, in the adapter's layout
  std::uint8_t bits;
};

// The viewport and the world window in force: everything that decides which pixel a world point lights.
struct ViewportAndWindow {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool hasWindow = false;
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // meaningful when hasWindow
};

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
  void setPages(int activePage, int visiblePage);
  int activePage() const { return activePage_; }
  int visiblePage() const { return visiblePage_; }
  void setViewport(int left, int top, int right, int bottom);   // corners in either order, inside the page
  void setWorldWindow(float x1, float y1, float x2, float y2);  // corners in either order, x1 != x2, y1 != y2
  void plotPoint(float x, float y);
  class PointPlotter;  // plotPoint for a run of points (below)
  // plotPoint(x, y) for every x of xs with every y of ys, in any order (lighting only sets bits); the graphics
  // cursor is left on (xs.back(), ys.back()), as nested loops over both leave it. Each coordinate is mapped once.
  void plotPointGrid(std::span<const float> xs, std::span<const float> ys);
  void drawLine(float x1, float y1, float x2, float y2);
  // Lights recorded pixels on the active page as the plotPoint and drawLine calls that lit them would have, and
  // leaves the graphics cursor where those calls left it.
  void lightPixels(std::span<const LitByte> pixels, float cursorX, float cursorY);
  ViewportAndWindow viewportAndWindow() const;
  float graphicsCursorX() const { return cursorX_; }
  float graphicsCursorY() const { return cursorY_; }

  // Both modes.
  void clearPage();
  void moveCursor(int row, int column);  // row 1..25, column 1..80
  int cursorRow() const;
  int cursorColumn() const;  // 81 once column 80 has been written
  void printText(std::string_view text, bool lineEnd);
  void setTextColour(int colour);  // text mode only: 7 or 15
  void printFormatted(std::string_view picture, std::span<const FormatItem> items, bool lineEnd);
  // Writes the text formatPicture made, as printFormatted writes it: printFormatted(picture, items, lineEnd) is
  // printPicture(formatPicture(picture, items), lineEnd).
  void printPicture(std::string_view formatted, bool lineEnd);

  // Keyboard. pollKey never waits: "" when no key is pending, else one character or code 0 and a scan code.
  // Throws InputClosed when the driver reports a closed window or an exhausted script.
  std::string pollKey();
  // As pollKey, but a closed window or an exhausted script is KeyStatus::quit instead of InputClosed.
  DriverKey pollDriverKey();
  // Presents the visible page if it changed, then lets the driver wait briefly for the next event.
  void waitForInput();
  // Shows the prompt, reads an edited line and parses it; asks again ("Redo from start") until it parses.
  // escapable: in the graphics mode Esc leaves the prompt (Answer::escaped), the typed text erased; otherwise Esc
  // is ignored as any other control key. Throws InputClosed.
  Answer readLine(std::string_view prompt, bool questionMark, AnswerKind kind, bool escapable = false);

  // A key script over the attached driver, for tests and hosts that want one without building the ScriptedDriver
  // themselves (display/scripted_driver.h, which holds the script and its end action): keys fed before any live
  // key, and the hook that runs once at the first of: a poll finding the script used up, writeFinalOutputs().
  void setKeyScript(std::vector<std::string> keys);
  void setFinalOutputHook(std::function<void()> hook);
  // Tells the driver that the graphics mode is about to be left (PlotDriver::leavingGraphicsMode), while the page
  // last shown is still the visible page. Graphics mode only; once.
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
  void writeCells(std::string_view codes);
  void lineEnd();
  void scrollTextArea();
  void lightPixel(int x, int y);
  void updateScale();
  std::optional<std::string> readAnswerLine(bool escapable);
  TextCursor& cursor();
  const TextCursor& cursor() const;

  TextConsole& console_;
  PlotDriver* driver_ = nullptr;  // the driver asked: scripted_ when there is one, else live_
  PlotDriver* live_ = nullptr;    // the driver attached
  std::unique_ptr<ScriptedDriver> scripted_;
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
  pixel_mapping::PointMap pointMap_;  // set by updateScale, first in the constructor
  float cursorX_ = 0, cursorY_ = 0;   // graphics cursor, world units
  bool visibleDirty_ = true;
  int presentCount_ = 0;
  bool leavingAnnounced_ = false;
  int textColour_ = 7;
};

// plotPoint for a run of points that nothing else draws between (the pen's segments). The mapping and the page are
// taken once, so that the compiler can keep them in registers across the page writes. plot() lights exactly the
// pixel plotPoint would; when the plotter goes, the graphics cursor is left on the last point, as plotPoint leaves
// it, and the page counts as changed if a pixel was lit.
class DisplaySurface::PointPlotter {
 public:
  explicit PointPlotter(DisplaySurface& surface)
      : surface_(surface), map_(surface.pointMap_), page_(surface.pages_[surface.activePage_].data()) {}
  PointPlotter(const PointPlotter&) = delete;
  PointPlotter& operator=(const PointPlotter&) = delete;
  ~PointPlotter() {
    if (plotted_) {
      surface_.cursorX_ = lastX_;
      surface_.cursorY_ = lastY_;
    }
    if (lit_ && surface_.activePage_ == surface_.visiblePage_) surface_.visibleDirty_ = true;
  }

  void plot(float x, float y) {
    lastX_ = x;
    lastY_ = y;
    plotted_ = true;
    unsigned offset = 0, bit = 0;
    if (!map_.locate(x, y, offset, bit)) return;
    page_[offset] |= static_cast<std::uint8_t>(bit);
    lit_ = true;
  }

  // plot(x, y) for a point known to lie in the viewport (map().locate accepts it): the same pixel, without looking.
  void plotInside(float x, float y) {
    lastX_ = x;
    lastY_ = y;
    plotted_ = true;
    unsigned offset = 0, bit = 0;
    map_.locateInside(x, y, offset, bit);
    page_[offset] |= static_cast<std::uint8_t>(bit);
    lit_ = true;
  }

  const pixel_mapping::PointMap& map() const { return map_; }

 private:
  DisplaySurface& surface_;
  const pixel_mapping::PointMap map_;
  std::uint8_t* const page_;
  float lastX_ = 0, lastY_ = 0;
  bool plotted_ = false;
  bool lit_ = false;
};

}  // namespace lobeview
