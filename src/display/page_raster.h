// The page raster: the two graphics pages of the display surface and the one road of world points to their pixels.
//
// Each page is held exactly as the monochrome adapter holds it (page_layout.h). Drawing goes to the active page;
// the visible page is the one shown, and the raster remembers whether it changed since it was last presented.
// Graphics are drawn in world coordinates through a viewport and a world window; the scale factors are singles,
// the products are taken in double and rounded half to even (PointMap).
#pragma once

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <span>

#include "base/portability.h"
#include "display/page_layout.h"

namespace lobeview {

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
    bit = columnBit(px);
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
    bit = columnBit(px);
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
#if !defined(__EMSCRIPTEN__)
  std::uint8_t spare = 0;  // so that lightPixels reads a LitByte as one word, every byte of it defined
#endif
};

// The viewport and the world window in force: everything that decides which pixel a world point lights.
struct ViewportAndWindow {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool hasWindow = false;
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;  // meaningful when hasWindow
};

class PageRaster {
 public:
  // The viewport in pixels, corners inclusive.
  struct Viewport {
    int left = 0, top = 0, right = kPageWidth - 1, bottom = kPageHeight - 1;
  };

  PageRaster() { updateScale(); }

  // Entering the graphics mode: the pages given, the whole page for viewport, no world window, the graphics cursor
  // in the middle; the visible page counts as changed.
  void open(int activePage, int visiblePage);
  // Leaving it: the world window is dropped.
  void dropWindow();

  void setPages(int activePage, int visiblePage);
  [[gnu::always_inline]] int activePage() const { return activePage_; }
  [[gnu::always_inline]] int visiblePage() const { return visiblePage_; }
  void setViewport(int left, int top, int right, int bottom);   // corners in either order, inside the page
  void setWorldWindow(float x1, float y1, float x2, float y2);  // corners in either order, x1 != x2, y1 != y2
  [[gnu::always_inline]] const Viewport& viewport() const { return viewport_; }
  ViewportAndWindow viewportAndWindow() const;

  void plotPoint(float x, float y);
  void plotPointGrid(std::span<const float> xs, std::span<const float> ys);
  void drawLine(float x1, float y1, float x2, float y2);
  void lightPixels(std::span<const LitByte> pixels, float cursorX, float cursorY);
  // Clears the viewport's pixels of the active page and puts the graphics cursor in the window's middle.
  void clearViewport();
  [[gnu::always_inline]] float cursorX() const { return cursorX_; }
  [[gnu::always_inline]] float cursorY() const { return cursorY_; }

  // The pages' bytes. Whoever writes into the active page through activeBytes says so with pageChanged. (These
  // accessors are inlined also where the web build optimises for size, which would keep each as a call.)
  [[gnu::always_inline]] const PageBytes& page(int n) const { return pages_[n]; }
  [[gnu::always_inline]] PageBytes& activeBytes() { return pages_[activePage_]; }
  [[gnu::always_inline]] void pageChanged() {
    if (activePage_ == visiblePage_) visibleDirty_ = true;
  }
  [[gnu::always_inline]] bool visibleChanged() const { return visibleDirty_; }
  [[gnu::always_inline]] void visiblePresented() { visibleDirty_ = false; }

  bool pixel(int page, int x, int y) const;
  int mapX(float x) const { return pointMap_.pixelX(x); }
  int mapY(float y) const { return pointMap_.pixelY(y); }
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }

  class PointPlotter;

 private:
  void lightPixel(int x, int y);
  void updateScale();
  void cursorToMiddle();

  int activePage_ = 0;
  int visiblePage_ = 0;
  std::array<PageBytes, 2> pages_{};
  Viewport viewport_;
  bool hasWindow_ = false;
  float xmin_ = 0, ymin_ = 0, xmax_ = 1, ymax_ = 1;
  float scaleX_ = 1, scaleY_ = 1;
  pixel_mapping::PointMap pointMap_;  // set by updateScale, first in the constructor
  float cursorX_ = 0, cursorY_ = 0;   // graphics cursor, world units
  bool visibleDirty_ = true;
};

// plotPoint for a run of points that nothing else draws between (the pen's segments). The mapping and the page are
// taken once, so that the compiler can keep them in registers across the page writes. plot() lights exactly the
// pixel plotPoint would; when the plotter goes, the graphics cursor is left on the last point, as plotPoint leaves
// it, and the page counts as changed if a pixel was lit.
class PageRaster::PointPlotter {
 public:
  explicit PointPlotter(PageRaster& raster)
      : surface_(raster), map_(raster.pointMap_), page_(raster.pages_[raster.activePage_].data()) {}
  PointPlotter(const PointPlotter&) = delete;
  PointPlotter& operator=(const PointPlotter&) = delete;
  ~PointPlotter() {
    page_[heldOffset_] |= heldBits_;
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
    light(offset, bit);
    lit_ = true;
  }

  // plot(x, y) for a point known to lie in the viewport (map().locate accepts it): the same pixel, without looking.
  void plotInside(float x, float y) {
    lastX_ = x;
    lastY_ = y;
    plotted_ = true;
    unsigned offset = 0, bit = 0;
    map_.locateInside(x, y, offset, bit);
    light(offset, bit);
    lit_ = true;
  }

  const pixel_mapping::PointMap& map() const { return map_; }

 private:
  // The pen's points follow one another a pixel apart, so most of them light a pixel in the byte of the point
  // before. Their bits are gathered and ORed into that byte once the points move on to another byte (or the plotter
  // goes): ORed into page memory one by one, each point waited for the write of the point before.
  void light(unsigned offset, unsigned bit) {
    if (offset != heldOffset_) {
      page_[heldOffset_] |= heldBits_;
      heldOffset_ = offset;
      heldBits_ = 0;
    }
    heldBits_ |= static_cast<std::uint8_t>(bit);
  }

  PageRaster& surface_;
  const pixel_mapping::PointMap map_;
  std::uint8_t* const page_;
  float lastX_ = 0, lastY_ = 0;
  bool plotted_ = false;
  bool lit_ = false;
  unsigned heldOffset_ = 0;    // the byte the last points lit pixels in
  std::uint8_t heldBits_ = 0;  // their pixels, not yet in page memory
};

}  // namespace lobeview
