// The page raster: the viewport and world window, the mapping of world points to pixels, points, lines and the
// clearing of the viewport, all into the active page in the adapter's layout.
#include "display/page_raster.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace lobeview {

namespace {

using pixel_mapping::columnBit;
using pixel_mapping::kRowBytes;
using pixel_mapping::kRowOffsets;
using pixel_mapping::rowOffset;

// The largest offset that rounds, half to even, to at most span: span + 0.5 itself when span is even (the half goes
// down to it), else the double just below. Offsets from -0.5 (which goes to 0) up to this one land in the viewport.
double lastOffsetRoundingTo(int span) {
  const double half = double(span) + 0.5;
  return span % 2 == 0 ? half : std::nextafter(half, 0.0);
}

}  // namespace

void PageRaster::open(int activePage, int visiblePage) {
  activePage_ = std::clamp(activePage, 0, 1);
  visiblePage_ = std::clamp(visiblePage, 0, 1);
  viewport_ = Viewport{};
  hasWindow_ = false;
  updateScale();
  cursorToMiddle();
  visibleDirty_ = true;
}

void PageRaster::dropWindow() {
  hasWindow_ = false;
  updateScale();
}

// The graphics cursor after a new viewport or a clear: the middle of the world window, or of the viewport in pixels
// counted from its corner.
void PageRaster::cursorToMiddle() {
  if (hasWindow_) {
    cursorX_ = static_cast<float>((double(xmin_) + double(xmax_)) / 2.0);
    cursorY_ = static_cast<float>((double(ymin_) + double(ymax_)) / 2.0);
  } else {
    cursorX_ = static_cast<float>((viewport_.right - viewport_.left) / 2);
    cursorY_ = static_cast<float>((viewport_.bottom - viewport_.top) / 2);
  }
}

void PageRaster::setPages(int activePage, int visiblePage) {
  activePage = std::clamp(activePage, 0, 1);
  visiblePage = std::clamp(visiblePage, 0, 1);
  activePage_ = activePage;  // the text cursor follows, as it is kept per page
  if (visiblePage != visiblePage_) {
    visiblePage_ = visiblePage;
    visibleDirty_ = true;
  }
}

void PageRaster::setViewport(int left, int top, int right, int bottom) {
  assert(left != right && top != bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  viewport_.left = std::clamp(left, 0, kPageWidth - 1);
  viewport_.right = std::clamp(right, 0, kPageWidth - 1);
  viewport_.top = std::clamp(top, 0, kPageHeight - 1);
  viewport_.bottom = std::clamp(bottom, 0, kPageHeight - 1);
  updateScale();
  cursorToMiddle();
}

void PageRaster::setWorldWindow(float x1, float y1, float x2, float y2) {
  assert(x1 != x2 && y1 != y2);
  xmin_ = std::min(x1, x2);
  xmax_ = std::max(x1, x2);
  ymin_ = std::min(y1, y2);
  ymax_ = std::max(y1, y2);
  hasWindow_ = true;
  updateScale();
}

// The scale factors are singles, computed once per window or viewport: the pixel extents are right - left and
// bottom - top, not one more, so that both window edges land on viewport edges. Beside them the mapping keeps its
// origin and factors, so that plotPoint takes (x - xmin) * Sx and (ymax - y) * Sy without a branch on whether a
// window is set.
void PageRaster::updateScale() {
  pointMap_.left = viewport_.left;
  pointMap_.top = viewport_.top;
  pointMap_.lastInsideX = lastOffsetRoundingTo(viewport_.right - viewport_.left);
  pointMap_.lastInsideY = lastOffsetRoundingTo(viewport_.bottom - viewport_.top);
  if (!hasWindow_) {
    // Without a window, world units are pixels counted from the viewport's top-left corner, y downward:
    // (0 - y) * -1 is y exactly.
    scaleX_ = 1.0f;
    scaleY_ = 1.0f;
    pointMap_.originX = 0.0f;
    pointMap_.originY = 0.0f;
    pointMap_.factorX = 1.0f;
    pointMap_.factorY = -1.0f;
    return;
  }
  scaleX_ = static_cast<float>(double(viewport_.right - viewport_.left) / (double(xmax_) - double(xmin_)));
  scaleY_ = static_cast<float>(double(viewport_.bottom - viewport_.top) / (double(ymax_) - double(ymin_)));
  pointMap_.originX = xmin_;
  pointMap_.originY = ymax_;
  pointMap_.factorX = scaleX_;
  pointMap_.factorY = scaleY_;
}

// Precondition: (x, y) lies on the page.
void PageRaster::lightPixel(int x, int y) {
  const auto ux = static_cast<unsigned>(x);
  const unsigned offset = kRowOffsets[static_cast<unsigned>(y)] + (ux >> 3);
  pages_[activePage_][offset] |= static_cast<std::uint8_t>(columnBit(ux));
  if (activePage_ == visiblePage_) visibleDirty_ = true;
}

void PageRaster::lightPixels(std::span<const LitByte> pixels, float cursorX, float cursorY) {
  cursorX_ = cursorX;
  cursorY_ = cursorY;
  if (pixels.empty()) return;
  PageBytes& page = pages_[activePage_];
  // Four at a time: a grid is some 2,000 of them, each a load and an OR.
#if defined(__EMSCRIPTEN__)
  // The web page's module keeps within its size budget with the fields read one by one.
#pragma GCC unroll 4
  for (const LitByte& p : pixels) page[p.offset] |= p.bits;
#else
  // Each is read as one word (its offset and bits, the spare byte masked off), a load fewer than reading the two
  // fields one by one: some 15 % less time for a polar grid.
  static_assert(sizeof(LitByte) == 4 && offsetof(LitByte, offset) == 0 && offsetof(LitByte, bits) == 2);
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
#pragma GCC unroll 4
  for (const LitByte& p : pixels) {
    std::uint32_t word;
    std::memcpy(&word, &p, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
      page[word & 0xFFFFu] |= static_cast<std::uint8_t>(word >> 16);
    } else {
      page[word >> 16] |= static_cast<std::uint8_t>(word >> 8);
    }
  }
#endif
  if (activePage_ == visiblePage_) visibleDirty_ = true;
}

ViewportAndWindow PageRaster::viewportAndWindow() const {
  ViewportAndWindow m;
  m.left = viewport_.left;
  m.top = viewport_.top;
  m.right = viewport_.right;
  m.bottom = viewport_.bottom;
  m.hasWindow = hasWindow_;
  if (hasWindow_) {
    m.xmin = xmin_;
    m.ymin = ymin_;
    m.xmax = xmax_;
    m.ymax = ymax_;
  }
  return m;
}

bool PageRaster::pixel(int page, int x, int y) const {
  if (page < 0 || page > 1 || x < 0 || x >= kPageWidth || y < 0 || y >= kPageHeight) return false;
  return (pages_[page][rowOffset(static_cast<unsigned>(y)) + (x >> 3)] & columnBit(static_cast<unsigned>(x))) != 0;
}

// The hot path of every grid dot drawn afresh; the pen's segments take the same mapping through PointPlotter.
void PageRaster::plotPoint(float x, float y) {
  cursorX_ = x;
  cursorY_ = y;
  unsigned offset = 0, bit = 0;
  if (!pointMap_.locate(x, y, offset, bit)) return;
  pages_[activePage_][offset] |= static_cast<std::uint8_t>(bit);
  if (activePage_ == visiblePage_) visibleDirty_ = true;
}

// The pixel of a world point is its column, which follows x alone, in its row, which follows y alone: every row of
// the grid lights the same pixels in its row of page memory. Those are put together once, as a row's bytes, and
// ORed into each row a word at a time.
void PageRaster::plotPointGrid(std::span<const float> xs, std::span<const float> ys) {
  if (xs.empty() || ys.empty()) return;
  cursorX_ = xs.back();
  cursorY_ = ys.back();
  std::array<std::uint8_t, kRowBytes> pattern{};
  unsigned firstByte = kRowBytes, lastByte = 0;
  for (const float x : xs) {
    unsigned byte = 0, bit = 0;
    if (!pointMap_.locateColumn(x, byte, bit)) continue;
    pattern[byte] |= static_cast<std::uint8_t>(bit);
    firstByte = std::min(firstByte, byte);
    lastByte = std::max(lastByte, byte);
  }
  if (firstByte > lastByte) return;
  const std::uint8_t* const from = pattern.data() + firstByte;
  const std::size_t length = lastByte - firstByte + 1, words = length / 8;
  std::uint8_t* const page = pages_[activePage_].data();
  bool lit = false;
  for (const float y : ys) {
    unsigned rowStart = 0;
    if (!pointMap_.locateRow(y, rowStart)) continue;
    lit = true;
    std::uint8_t* const row = page + rowStart + firstByte;
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t bits, held;
      std::memcpy(&bits, from + 8 * w, sizeof bits);
      std::memcpy(&held, row + 8 * w, sizeof held);
      held |= bits;
      std::memcpy(row + 8 * w, &held, sizeof held);
    }
    for (std::size_t i = 8 * words; i < length; ++i) row[i] |= from[i];
  }
  if (lit && activePage_ == visiblePage_) visibleDirty_ = true;
}

// Bresenham from the end with the smaller x. Along the major axis step i (0..length) the minor offset is
//   k(i) = floor((2 minor i + major - 1) / (2 major)),
// the closed form of the classic error loop that steps the minor axis when the error is above zero (an exact half
// stays on the start's side). The closed form lets the clipped part start where the viewport begins, so a clipped
// line lights exactly the pixels of the whole line that lie inside the viewport, and never walks the far part.
void PageRaster::drawLine(float x1, float y1, float x2, float y2) {
  cursorX_ = x2;
  cursorY_ = y2;
  long long xa = mapX(x1), ya = mapY(y1), xb = mapX(x2), yb = mapY(y2);
  if (xb < xa) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  const Viewport& vp = viewport_;
  const long long dx = xb - xa;
  const long long dy = std::llabs(yb - ya);
  const long long sy = yb < ya ? -1 : 1;
  if (dx == 0 && dy == 0) {
    if (xa >= vp.left && xa <= vp.right && ya >= vp.top && ya <= vp.bottom)
      lightPixel(static_cast<int>(xa), static_cast<int>(ya));
    return;
  }
  if (dy == 0 || dx == 0) {
    // The axes and frames: k(i) is 0 throughout, so the pixels are the line's run within the viewport, lit a byte
    // or a pixel row at a time.
    std::uint8_t* const page = pages_[activePage_].data();
    if (dy == 0) {
      const long long first = std::max<long long>(xa, vp.left), last = std::min<long long>(xb, vp.right);
      if (ya < vp.top || ya > vp.bottom || first > last) return;
      std::uint8_t* const row = page + kRowOffsets[static_cast<unsigned>(ya)];
      const auto firstByte = static_cast<unsigned>(first >> 3), lastByte = static_cast<unsigned>(last >> 3);
      const unsigned firstMask = 0xFFu >> (first & 7), lastMask = 0xFFu << (7 - (last & 7));
      if (firstByte == lastByte) {
        row[firstByte] |= static_cast<std::uint8_t>(firstMask & lastMask);
      } else {
        row[firstByte] |= static_cast<std::uint8_t>(firstMask);
        std::fill(row + firstByte + 1, row + lastByte, std::uint8_t{0xFF});
        row[lastByte] |= static_cast<std::uint8_t>(lastMask);
      }
    } else {
      const long long first = std::max<long long>(std::min(ya, yb), vp.top);
      const long long last = std::min<long long>(std::max(ya, yb), vp.bottom);
      if (xa < vp.left || xa > vp.right || first > last) return;
      const auto byte = static_cast<unsigned>(xa >> 3);
      const auto bit = static_cast<std::uint8_t>(columnBit(static_cast<unsigned>(xa)));
      for (long long y = first; y <= last; ++y) page[kRowOffsets[static_cast<unsigned>(y)] + byte] |= bit;
    }
    if (activePage_ == visiblePage_) visibleDirty_ = true;
    return;
  }
  if (dx >= dy) {
    // x-major: x = xa + i, y = ya + sy k(i).
    const long long first = std::max(0LL, vp.left - xa);
    const long long last = std::min(dx, vp.right - xa);
    if (first > last) return;
    long long k = (2 * dy * first + dx - 1) / (2 * dx);
    long long error = 2 * dy * (first + 1) - dx - 2 * dx * k;
    for (long long i = first; i <= last; ++i) {
      const long long y = ya + sy * k;
      if (y >= vp.top && y <= vp.bottom) {
        lightPixel(static_cast<int>(xa + i), static_cast<int>(y));
      } else if ((sy > 0 && y > vp.bottom) || (sy < 0 && y < vp.top)) {
        break;  // past the viewport for good
      }
      if (error > 0) {
        ++k;
        error -= 2 * dx;
      }
      error += 2 * dy;
    }
  } else {
    // y-major: y = ya + sy i, x = xa + k(i).
    long long first = 0, last = dy;
    if (sy > 0) {
      first = std::max(first, vp.top - ya);
      last = std::min(last, vp.bottom - ya);
    } else {
      first = std::max(first, ya - vp.bottom);
      last = std::min(last, ya - vp.top);
    }
    if (first > last) return;
    long long k = (2 * dx * first + dy - 1) / (2 * dy);
    long long error = 2 * dx * (first + 1) - dy - 2 * dy * k;
    for (long long i = first; i <= last; ++i) {
      const long long x = xa + k;
      if (x > vp.right) break;
      if (x >= vp.left) lightPixel(static_cast<int>(x), static_cast<int>(ya + sy * i));
      if (error > 0) {
        ++k;
        error -= 2 * dy;
      }
      error += 2 * dx;
    }
  }
}

void PageRaster::clearViewport() {
  const Viewport& vp = viewport_;
  PageBytes& page = pages_[activePage_];
  if (vp.left == 0 && vp.right == kPageWidth - 1) {
    // Whole pixel rows (every plot clears the whole page): within a bank, rows 4 apart follow one another, so the
    // bank's rows from top to bottom are one run of bytes.
    for (int bank = 0; bank < 4; ++bank) {
      const int first = vp.top + (bank - vp.top % 4 + 4) % 4;
      const int last = vp.bottom - (vp.bottom % 4 - bank + 4) % 4;
      if (first > last) continue;
      std::memset(page.data() + rowOffset(first), 0, std::size_t((last - first) / 4 + 1) * kRowBytes);
    }
  } else {
    const int firstByte = vp.left >> 3, lastByte = vp.right >> 3;
    const std::uint8_t firstMask = static_cast<std::uint8_t>(0xFFu >> (vp.left & 7));
    const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFFu << (7 - (vp.right & 7)));
    for (int y = vp.top; y <= vp.bottom; ++y) {
      std::uint8_t* row = page.data() + rowOffset(y);
      if (firstByte == lastByte) {
        row[firstByte] &= static_cast<std::uint8_t>(~(firstMask & lastMask));
        continue;
      }
      row[firstByte] &= static_cast<std::uint8_t>(~firstMask);
      std::fill(row + firstByte + 1, row + lastByte, std::uint8_t{0});
      row[lastByte] &= static_cast<std::uint8_t>(~lastMask);
    }
  }
  if (activePage_ == visiblePage_) visibleDirty_ = true;
  cursorToMiddle();
}

}  // namespace lobeview
