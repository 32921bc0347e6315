// The display surface: screen modes, the two graphics pages, the world-to-pixel mapping and the text grid.
//
// What flows through here: plot graphics arrive as world points and lines, are mapped through the world window onto
// the viewport and land as bits in the active page, held byte for byte in the monochrome adapter's interleaved
// layout. Text arrives as code page 437 characters at the text cursor; in the graphics mode each character replaces
// its 9 x 14 cell with its glyph and is remembered in the page's text shadow, in the text mode it goes to the text
// console. The driver is shown the visible page only when something on it changed (present()).
//
// Number pictures live in formatted_text.cpp, the keyboard and the line editor in keyboard.cpp.
#include "display/display_surface.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lobeview {

namespace {

using pixel_mapping::kBankBytes;
using pixel_mapping::kRowBytes;
using pixel_mapping::kRowOffsets;
using pixel_mapping::rowOffset;
constexpr int kTextAreaLastRow = 24;  // rows 1..24 scroll; row 25 lies outside the text area

// The largest offset that rounds, half to even, to at most span: span + 0.5 itself when span is even (the half goes
// down to it), else the double just below. Offsets from -0.5 (which goes to 0) up to this one land in the viewport.
double lastOffsetRoundingTo(int span) {
  const double half = double(span) + 0.5;
  return span % 2 == 0 ? half : std::nextafter(half, 0.0);
}

// The box-drawing codes C0h..DFh repeat their eighth pixel column in the ninth, so that horizontal strokes join
// across cells; every other glyph has a dark ninth column.
bool extendsIntoNinthColumn(unsigned code) { return code >= 0xC0 && code <= 0xDF; }

// Every glyph row as the 9 pixels of its cell, bit 8 the leftmost, the ninth column filled in; indexed by pixel row
// first, so that the cells of a run on one pixel row are read from one row of the table. Built on first use, so that
// a surface written to while other globals are constructed still finds it.
using CellGlyphRow = std::array<std::uint16_t, 256>;
const std::array<CellGlyphRow, kGlyphRows>& cellGlyphRows() {
  static const std::array<CellGlyphRow, kGlyphRows> rows = [] {
    std::array<CellGlyphRow, kGlyphRows> built{};
    for (unsigned code = 0; code < 256; ++code) {
      for (int r = 0; r < kGlyphRows; ++r) {
        const unsigned glyph = kGlyphTable[code][r];
        built[r][code] = static_cast<std::uint16_t>(glyph << 1 | (extendsIntoNinthColumn(code) ? glyph & 1u : 0u));
      }
    }
    return built;
  }();
  return rows;
}

// Eight bytes of page memory as a word, the first byte in the highest bits, and back.
std::uint64_t loadBigEndian(const std::uint8_t* in) {
  std::uint64_t bits;
  std::memcpy(&bits, in, sizeof bits);
  if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
  return bits;
}
void storeBigEndian(std::uint8_t* out, std::uint64_t bits) {
  if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
  std::memcpy(out, &bits, sizeof bits);
}

}  // namespace

DisplaySurface::DisplaySurface(TextConsole& console) : console_(console) { updateScale(); }

// ---- modes and pages ----

void DisplaySurface::enterGraphicsMode(int activePage, int visiblePage) {
  if (driver_ == nullptr || !driver_->open(windowTitle_)) throw GraphicsUnavailable{};
  graphicsMode_ = true;
  activePage_ = std::clamp(activePage, 0, 1);
  visiblePage_ = std::clamp(visiblePage, 0, 1);
  pageCursors_ = {};
  viewport_ = Viewport{};
  hasWindow_ = false;
  updateScale();
  cursorX_ = static_cast<float>((viewport_.right - viewport_.left) / 2);
  cursorY_ = static_cast<float>((viewport_.bottom - viewport_.top) / 2);
  visibleDirty_ = true;
}

void DisplaySurface::setWindowTitle(std::string title) {
  if (title == windowTitle_) return;
  windowTitle_ = std::move(title);
  if (graphicsMode_ && driver_ != nullptr) driver_->setTitle(windowTitle_);
}

void DisplaySurface::leaveGraphicsMode() {
  if (driver_ != nullptr) driver_->close();
  graphicsMode_ = false;
  hasWindow_ = false;
  updateScale();
}

void DisplaySurface::setPages(int activePage, int visiblePage) {
  activePage = std::clamp(activePage, 0, 1);
  visiblePage = std::clamp(visiblePage, 0, 1);
  activePage_ = activePage;  // the text cursor follows, as it is kept per page
  if (visiblePage != visiblePage_) {
    visiblePage_ = visiblePage;
    visibleDirty_ = true;
  }
}

// ---- viewport, world window, mapping ----

void DisplaySurface::setViewport(int left, int top, int right, int bottom) {
  assert(left != right && top != bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  viewport_.left = std::clamp(left, 0, kPageWidth - 1);
  viewport_.right = std::clamp(right, 0, kPageWidth - 1);
  viewport_.top = std::clamp(top, 0, kPageHeight - 1);
  viewport_.bottom = std::clamp(bottom, 0, kPageHeight - 1);
  updateScale();
  if (hasWindow_) {
    cursorX_ = static_cast<float>((double(xmin_) + double(xmax_)) / 2.0);
    cursorY_ = static_cast<float>((double(ymin_) + double(ymax_)) / 2.0);
  } else {
    cursorX_ = static_cast<float>((viewport_.right - viewport_.left) / 2);
    cursorY_ = static_cast<float>((viewport_.bottom - viewport_.top) / 2);
  }
}

void DisplaySurface::setWorldWindow(float x1, float y1, float x2, float y2) {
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
void DisplaySurface::updateScale() {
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

int DisplaySurface::mapX(float x) const { return pointMap_.pixelX(x); }

int DisplaySurface::mapY(float y) const { return pointMap_.pixelY(y); }

// ---- drawing ----

// Precondition: (x, y) lies on the page.
void DisplaySurface::lightPixel(int x, int y) {
  const auto ux = static_cast<unsigned>(x);
  const unsigned offset = kRowOffsets[static_cast<unsigned>(y)] + (ux >> 3);
  pages_[activePage_][offset] |= static_cast<std::uint8_t>(0x80u >> (ux & 7u));
  if (activePage_ == visiblePage_) visibleDirty_ = true;
}

void DisplaySurface::lightPixels(std::span<const LitByte> pixels, float cursorX, float cursorY) {
  cursorX_ = cursorX;
  cursorY_ = cursorY;
  if (pixels.empty()) return;
  PageBytes& page = pages_[activePage_];
  // Four at a time: a grid is some 2,000 of them, each a load and an OR.
#pragma GCC unroll 4
  for (const LitByte& p : pixels) page[p.offset] |= p.bits;
  if (activePage_ == visiblePage_) visibleDirty_ = true;
}

ViewportAndWindow DisplaySurface::viewportAndWindow() const {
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

bool DisplaySurface::pixel(int page, int x, int y) const {
  if (page < 0 || page > 1 || x < 0 || x >= kPageWidth || y < 0 || y >= kPageHeight) return false;
  return (pages_[page][rowOffset(static_cast<unsigned>(y)) + (x >> 3)] & (0x80u >> (x & 7))) != 0;
}

// The hot path of every grid dot drawn afresh; the pen's segments take the same mapping through PointPlotter.
void DisplaySurface::plotPoint(float x, float y) {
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
void DisplaySurface::plotPointGrid(std::span<const float> xs, std::span<const float> ys) {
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
void DisplaySurface::drawLine(float x1, float y1, float x2, float y2) {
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
      const auto bit = static_cast<std::uint8_t>(0x80u >> (xa & 7));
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

void DisplaySurface::clearPage() {
  if (!graphicsMode_) {
    console_.clearScreen();
    textModeCursor_ = TextCursor{};
    return;
  }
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
  // A cell's code is forgotten only when all of its pixels were cleared; row 25 is whole at its 12 pixel rows.
  // The columns wholly inside the viewport: from the first whose left pixel is at or right of vp.left to the last
  // whose right pixel is at or left of vp.right.
  TextShadow& shadow = shadows_[activePage_];
  const int firstColumn = (vp.left + kCellWidth - 1) / kCellWidth + 1;
  const int lastColumn = (vp.right + 1) / kCellWidth;
  for (int r = 1; r <= kTextRows && firstColumn <= lastColumn; ++r) {
    const int cellTop = (r - 1) * kCellHeight;
    const int cellBottom = std::min(r * kCellHeight, kPageHeight) - 1;
    if (cellTop < vp.top || cellBottom > vp.bottom) continue;
    std::fill_n(shadow.begin() + (r - 1) * kTextColumns + (firstColumn - 1), lastColumn - firstColumn + 1,
                std::uint8_t{0});
  }
  if (activePage_ == visiblePage_) visibleDirty_ = true;
  if (hasWindow_) {
    cursorX_ = static_cast<float>((double(xmin_) + double(xmax_)) / 2.0);
    cursorY_ = static_cast<float>((double(ymin_) + double(ymax_)) / 2.0);
  } else {
    cursorX_ = static_cast<float>((vp.right - vp.left) / 2);
    cursorY_ = static_cast<float>((vp.bottom - vp.top) / 2);
  }
}

// ---- text grid ----

DisplaySurface::TextCursor& DisplaySurface::cursor() {
  return graphicsMode_ ? pageCursors_[activePage_] : textModeCursor_;
}

const DisplaySurface::TextCursor& DisplaySurface::cursor() const {
  return graphicsMode_ ? pageCursors_[activePage_] : textModeCursor_;
}

// A row or column out of range is the caller's fault; it is clamped so that no write can leave the page.
void DisplaySurface::moveCursor(int row, int column) {
  TextCursor& at = cursor();
  at.row = std::clamp(row, 1, kTextRows);
  at.column = std::clamp(column, 1, kTextColumns);
}

int DisplaySurface::cursorRow() const { return cursor().row; }
int DisplaySurface::cursorColumn() const { return cursor().column; }

void DisplaySurface::setTextColour(int colour) {
  textColour_ = colour;
  console_.setBright(colour == 15);
}

// Writes one code into the cell at the cursor without moving the cursor.
void DisplaySurface::writeCharacter(std::uint8_t code) {
  const char c = static_cast<char>(code);
  writeCells(std::string_view(&c, 1));
}

// Writes codes into the cells from the cursor on, on the cursor's row, without moving the cursor; codes beyond column
// 80 are not written. In the graphics mode each cell is replaced whole: glyph pixels lit, all others dark. Eight cells
// are 72 pixels, nine whole bytes, so along a pixel row the run goes eight cells at a time: their rows are put
// together in a register, behind the pixels of the byte the run starts in (or that the last eight left over), and
// written as one word and a byte. The last cells are put together the same way and written into the word at their
// place, where the pixels after them are kept.
void DisplaySurface::writeCells(std::string_view codes) {
  const TextCursor& at = cursor();
  if (!graphicsMode_) {
    console_.write(codes);
    return;
  }
  const int row = std::clamp(at.row, 1, kTextRows);
  const int column = std::clamp(at.column, 1, kTextColumns);
  const std::string_view cells = codes.substr(0, std::min<std::size_t>(codes.size(), kTextColumns - column + 1));
  if (cells.empty()) return;
  const unsigned left = unsigned(column - 1) * kCellWidth;  // the run's first pixel column
  // Pixels in front of each eight cells: those of the run's first byte before it, then the last ones of the eighth
  // cell before. Nine cells are one pixel more than a byte, so there are always as many.
  const unsigned carry = left & 7u;
  const std::uint64_t carryMask = (std::uint64_t{1} << carry) - 1;
  const auto& glyphRows = cellGlyphRows();
  const int top = (row - 1) * kCellHeight;
  const int rows = std::min(kCellHeight, kPageHeight - top);
  const std::size_t whole = cells.size() / 8 * 8;  // cells in groups of eight
  const auto rest = static_cast<unsigned>(cells.size() - whole);
  const unsigned restBits = carry + kCellWidth * rest;  // pixels of the last word, carried ones included
  const auto* const codes8 = reinterpret_cast<const std::uint8_t*>(cells.data());
  std::uint8_t* const page = pages_[activePage_].data();
  for (int r = 0; r < rows; ++r) {
    const CellGlyphRow& glyph = glyphRows[static_cast<std::size_t>(r)];
    std::uint8_t* out = page + kRowOffsets[static_cast<unsigned>(top + r)] + (left >> 3);
    // The carried pixels are the low bits of `carried`, the leftmost the highest; a run on a byte's edge has none.
    std::uint64_t carried = unsigned(out[0]) >> (8 - carry);
    const std::uint8_t* code = codes8;
    for (const std::uint8_t* end = codes8 + whole; code != end; code += 8) {
      // The eight cells' 72 pixels: the first 64 in `run`, the last 8 in the low byte of the eighth glyph row.
      const std::uint64_t last = glyph[code[7]];
      const std::uint64_t run = std::uint64_t(glyph[code[0]]) << 55 | std::uint64_t(glyph[code[1]]) << 46 |
                                std::uint64_t(glyph[code[2]]) << 37 | std::uint64_t(glyph[code[3]]) << 28 |
                                std::uint64_t(glyph[code[4]]) << 19 | std::uint64_t(glyph[code[5]]) << 10 |
                                std::uint64_t(glyph[code[6]]) << 1 | last >> 8;
      // (Shifted in two steps, so that no shift is by 64 when nothing is carried.)
      storeBigEndian(out, carried << 1 << (63 - carry) | run >> carry);
      out[8] = static_cast<std::uint8_t>(run << (8 - carry) | (last & 0xFFu) >> carry);
      out += 9;
      carried = last & carryMask;
    }
    if (rest == 0) {
      // The carried pixels begin the byte after the run, whose other pixels stay as they were.
      if (carry > 0) out[0] = static_cast<std::uint8_t>(carried << (8 - carry) | (out[0] & (0xFFu >> carry)));
      continue;
    }
    std::uint64_t run = 0;  // up to seven cells, 63 pixels
    for (unsigned i = 0; i < rest; ++i) run |= std::uint64_t(glyph[code[i]]) << (55 - kCellWidth * i);
    const std::uint64_t word = carried << 1 << (63 - carry) | run >> carry;
    if (restBits < 64) {
      // The word's pixels after the run are written back as they were (they may lie in the next pixel row of the
      // bank, never beyond the page).
      const std::uint64_t kept = ~std::uint64_t{0} >> restBits;
      storeBigEndian(out, (word & ~kept) | (loadBigEndian(out) & kept));
    } else {
      storeBigEndian(out, word);
      if (restBits > 64) {
        const unsigned kept = 0xFFu >> (restBits - 64);
        out[8] = static_cast<std::uint8_t>((static_cast<unsigned>(run << (8 - carry)) & ~kept) | (out[8] & kept));
      }
    }
  }
  std::copy(cells.begin(), cells.end(), shadows_[activePage_].begin() + (row - 1) * kTextColumns + (column - 1));
  if (activePage_ == visiblePage_) visibleDirty_ = true;
}

void DisplaySurface::lineEnd() {
  TextCursor& at = cursor();
  if (!graphicsMode_) console_.lineEnd();
  if (at.row >= kTextAreaLastRow) {
    scrollTextArea();
    at.row = kTextAreaLastRow;
  } else {
    ++at.row;
  }
  at.column = 1;
}

// Rows 2..24 move up one row, pixels and codes alike, and row 24 becomes blank; row 25 stays. The text console
// scrolls itself.
void DisplaySurface::scrollTextArea() {
  if (!graphicsMode_) return;
  PageBytes& page = pages_[activePage_];
  const int lastPixelRow = kTextAreaLastRow * kCellHeight - 1;  // 335
  for (int y = kCellHeight; y <= lastPixelRow; ++y)
    std::copy_n(page.data() + rowOffset(y), kRowBytes, page.data() + rowOffset(y - kCellHeight));
  for (int y = lastPixelRow - kCellHeight + 1; y <= lastPixelRow; ++y)
    std::fill_n(page.data() + rowOffset(y), kRowBytes, std::uint8_t{0});
  TextShadow& shadow = shadows_[activePage_];
  std::copy(shadow.begin() + kTextColumns, shadow.begin() + kTextAreaLastRow * kTextColumns, shadow.begin());
  std::fill_n(shadow.begin() + (kTextAreaLastRow - 1) * kTextColumns, kTextColumns, std::uint8_t{0});
  if (activePage_ == visiblePage_) visibleDirty_ = true;
}

void DisplaySurface::printText(std::string_view text, bool lineEndAfter) {
  TextCursor& at = cursor();
  // A text that does not fit on the rest of the row starts on the next one, unless it already stands at column 1.
  if (at.column != 1 && static_cast<int>(text.size()) > kTextColumns - at.column + 1) lineEnd();
  // The characters go a row's run at a time: those up to column 80, then the rest after a line end.
  for (std::size_t i = 0; i < text.size();) {
    // Writing column 80 leaves the cursor at 81; only the next character moves on to the next row.
    if (at.column > kTextColumns) {
      // Past row 24 every row of a text goes to row 24 and scrolls up from there; once 24 more rows follow it, a row
      // has left the top of the text area again. Those rows are passed over unwritten (the page ends the same), so
      // that a title of 100 MB costs a screenful of rows, not a million scrolls.
      if (graphicsMode_ && at.row >= kTextAreaLastRow) {
        const std::size_t rowsToCome = (text.size() - i + kTextColumns - 1) / kTextColumns;
        const std::size_t rowsSeen = kTextAreaLastRow + 1;
        if (rowsToCome > rowsSeen) i += (rowsToCome - rowsSeen) * kTextColumns;
      }
      lineEnd();
    }
    const std::size_t run = std::min<std::size_t>(text.size() - i, kTextColumns - at.column + 1);
    writeCells(text.substr(i, run));
    at.column += static_cast<int>(run);
    i += run;
  }
  if (lineEndAfter) lineEnd();
}

void DisplaySurface::present() {
  if (!graphicsMode_ || driver_ == nullptr || !visibleDirty_) return;
  driver_->present(pages_[visiblePage_]);
  ++presentCount_;
  visibleDirty_ = false;
}

}  // namespace lobeview
