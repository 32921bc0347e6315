// The text grid: 80 x 25 cells over the graphics page, their shadow of codes, the text cursors and the scrolling of
// the text area. In the graphics mode a character replaces its 9 x 14 cell of the active page with its glyph and is
// remembered in that page's shadow; in the text mode it goes to the text console.
#include "display/text_grid.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lobeview {

namespace {

using pixel_mapping::kRowBytes;
using pixel_mapping::kRowOffsets;
using pixel_mapping::rowOffset;
constexpr int kTextAreaLastRow = 24;  // rows 1..24 scroll; row 25 lies outside the text area

// The box-drawing codes C0h..DFh repeat their eighth pixel column in the ninth, so that horizontal strokes join
// across cells; every other glyph has a dark ninth column.
bool extendsIntoNinthColumn(unsigned code) { return code >= 0xC0 && code <= 0xDF; }

#if defined(__EMSCRIPTEN__)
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
#else
// Every glyph row as the 9 pixels of its cell, bit 8 the leftmost, the ninth column filled in, in a word of its own;
// a code's rows one after another, so that two pixel rows of a cell are read as one pair (CellRowPair). Built on
// first use, so that a surface written to while other globals are constructed still finds it.
static_assert(kGlyphRows % 2 == 0 && kCellHeight % 2 == 0 && (kPageHeight - (kTextRows - 1) * kCellHeight) % 2 == 0,
              "cells are drawn two pixel rows at a time");
using CellGlyph = std::array<std::uint64_t, kGlyphRows>;
const std::array<CellGlyph, 256>& cellGlyphs() {
  static const std::array<CellGlyph, 256> glyphs = [] {
    std::array<CellGlyph, 256> built;  // every word is written below: no 28 KB cleared first
    for (unsigned code = 0; code < 256; ++code) {
      for (int r = 0; r < kGlyphRows; ++r) {
        const unsigned glyph = kGlyphTable[code][r];
        built[code][r] = glyph << 1 | (extendsIntoNinthColumn(code) ? glyph & 1u : 0u);
      }
    }
    return built;
  }();
  return glyphs;
}

// Two pixel rows of a run, each in its lane: every shift and OR that puts a row together from glyphs does both rows.
using CellRowPair = std::uint64_t __attribute__((vector_size(16)));
CellRowPair rowPair(const std::uint64_t* rows) {
  CellRowPair pair;
  std::memcpy(&pair, rows, sizeof pair);
  return pair;
}
#endif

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

// The last word of a run at out: word's first restBits pixels (the carried ones and the run's), and where the run
// reaches past the word, its last pixels from run into the byte after. The pixels after the run are written back as
// they were (they may lie in the next pixel row of the bank, never beyond the page).
void storeRunEnd(std::uint8_t* out, std::uint64_t word, std::uint64_t run, unsigned carry, unsigned restBits) {
  if (restBits < 64) {
    const std::uint64_t kept = ~std::uint64_t{0} >> restBits;
    storeBigEndian(out, (word & ~kept) | (loadBigEndian(out) & kept));
    return;
  }
  storeBigEndian(out, word);
  if (restBits > 64) {
    const unsigned kept = 0xFFu >> (restBits - 64);
    out[8] = static_cast<std::uint8_t>((static_cast<unsigned>(run << (8 - carry)) & ~kept) | (out[8] & kept));
  }
}

std::uint64_t loadWord(const std::uint8_t* in) {
  std::uint64_t bits;
  std::memcpy(&bits, in, sizeof bits);
  return bits;
}
void storeWord(std::uint8_t* out, std::uint64_t bits) { std::memcpy(out, &bits, sizeof bits); }

// The web page's module keeps within its size budget: there every run is drawn from its glyphs (KeptRuns below).
#if defined(__EMSCRIPTEN__)
constexpr bool kKeepRuns = false;
#else
constexpr bool kKeepRuns = true;
#endif

// The page words a kept run covers on one pixel row: 80 cells behind 7 pixels of the byte they start in.
constexpr unsigned kKeptRunWords = (7 + kTextColumns * kCellWidth + 63) / 64;

// A quick key of a run: its codes, where its first pixel falls in a byte and its pixel rows. Never 0.
std::uint64_t runKey(std::string_view cells, unsigned carry, int rows) {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
  std::uint64_t key = (std::uint64_t{cells.size()} << 16 | carry << 8 | static_cast<unsigned>(rows)) * kMix;
  std::size_t i = 0;
  for (; i + 8 <= cells.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, cells.data() + i, sizeof word);
    key = (key ^ word) * kMix;
    key ^= key >> 29;
  }
  std::uint64_t last = 0;
  for (; i < cells.size(); ++i) last = last << 8 | static_cast<std::uint8_t>(cells[i]);
  key = (key ^ last) * kMix;
  return (key ^ key >> 32) | 1;
}

}  // namespace

// Runs of cells that the compositions write again and again (the scale's labels, the captions, the annotation) are
// kept as the page words they write, so that writing one again copies its rows instead of putting every row
// together from glyphs. A run is kept the second time it is written: one written once costs a look-up and no copy.
// A run is the same run when its codes, the place of its first pixel in a byte and its pixel rows are; its words
// are taken from the page just written, where its pixels are its glyphs whatever was there before, and the page
// bits around it are kept as writeCells keeps them.
struct TextGrid::KeptRuns {
  struct Run {
    bool kept;  // its words are filled in, not only seen once
    std::uint8_t length, carry, rows, words;
    std::array<std::uint8_t, kTextColumns> codes;
    // In page order, word by word: the page bits the run leaves as they are, and the run's bits on each pixel row.
    std::array<std::uint64_t, kKeptRunWords> keep;
    std::array<std::array<std::uint64_t, kKeptRunWords>, kCellHeight> bits;
  };
  static constexpr std::size_t kSlots = 32;
  // Each slot's key (runKey; 0: empty), apart from the runs, so that looking through them reads one small array. A
  // run is filled in as its slot is taken (codes) and as it is kept (keep, bits), and read only after: the runs are
  // not cleared beforehand. The slots are taken in turn: a composition writes the same runs every time, so once
  // they are all kept, none is taken again.
  std::array<std::uint64_t, kSlots> keys{};
  std::array<Run, kSlots> runs;
  std::size_t next = 0;  // the slot taken next

  // The slot of the run, or kSlots.
  std::size_t find(std::uint64_t key, std::string_view cells, unsigned carry, int rows) const {
    for (std::size_t i = 0; i < kSlots; ++i) {
      if (keys[i] != key) continue;
      const Run& run = runs[i];
      if (run.length == cells.size() && run.carry == carry && run.rows == rows &&
          std::memcmp(run.codes.data(), cells.data(), cells.size()) == 0)
        return i;
    }
    return kSlots;
  }
};

TextGrid::TextGrid(PageRaster& raster, TextConsole& console) : raster_(raster), console_(console) {}
TextGrid::~TextGrid() = default;

void TextGrid::forgetRuns() {
  if (!kept_) return;
  kept_->keys.fill(0);
  kept_->next = 0;
}

TextGrid::TextCursor& TextGrid::cursor() { return onPage_ ? pageCursors_[raster_.activePage()] : textModeCursor_; }

// The same cursor, read only: the one lookup serves both.
const TextGrid::TextCursor& TextGrid::cursor() const { return const_cast<TextGrid*>(this)->cursor(); }

void TextGrid::resetPageCursors() { pageCursors_ = {}; }

void TextGrid::clearTextScreen() {
  console_.clearScreen();
  textModeCursor_ = TextCursor{};
}

void TextGrid::forgetCellsIn(const PageRaster::Viewport& vp) {
  // A cell's code is forgotten only when all of its pixels were cleared; row 25 is whole at its 12 pixel rows.
  // The columns wholly inside the viewport: from the first whose left pixel is at or right of vp.left to the last
  // whose right pixel is at or left of vp.right.
  TextShadow& shadow = shadows_[raster_.activePage()];
  const int firstColumn = (vp.left + kCellWidth - 1) / kCellWidth + 1;
  const int lastColumn = (vp.right + 1) / kCellWidth;
  for (int r = 1; r <= kTextRows && firstColumn <= lastColumn; ++r) {
    const int cellTop = (r - 1) * kCellHeight;
    const int cellBottom = std::min(r * kCellHeight, kPageHeight) - 1;
    if (cellTop < vp.top || cellBottom > vp.bottom) continue;
    std::fill_n(shadow.begin() + (r - 1) * kTextColumns + (firstColumn - 1), lastColumn - firstColumn + 1,
                std::uint8_t{0});
  }
}

// A row or column out of range is the caller's fault; it is clamped so that no write can leave the page.
void TextGrid::moveCursor(int row, int column) {
  TextCursor& at = cursor();
  at.row = std::clamp(row, 1, kTextRows);
  at.column = std::clamp(column, 1, kTextColumns);
}

int TextGrid::cursorRow() const { return cursor().row; }
int TextGrid::cursorColumn() const { return cursor().column; }

// Writes one code into the cell at the cursor without moving the cursor.
void TextGrid::writeCharacter(std::uint8_t code) {
  const char c = static_cast<char>(code);
  writeCells(std::string_view(&c, 1));
}

// Writes codes into the cells from the cursor on, on the cursor's row, without moving the cursor; codes beyond column
// 80 are not written. In the graphics mode each cell is replaced whole: glyph pixels lit, all others dark, from the
// glyphs (drawCells) or, for a run written before, from its kept words (KeptRuns).
void TextGrid::writeCells(std::string_view codes) {
  const TextCursor& at = cursor();
  if (!onPage_) {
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
  const int top = (row - 1) * kCellHeight;
  const int rows = std::min(kCellHeight, kPageHeight - top);
  std::uint8_t* const page = raster_.activeBytes().data();
  std::uint8_t* rowStart[kCellHeight];
  for (int r = 0; r < rows; ++r) rowStart[r] = page + kRowOffsets[static_cast<unsigned>(top + r)] + (left >> 3);

  if (!kKeepRuns) {
    drawCells(cells, carry, rows, rowStart);
  } else {
    writeRun(cells, carry, rows, rowStart);
  }
  std::copy(cells.begin(), cells.end(),
            shadows_[raster_.activePage()].begin() + (row - 1) * kTextColumns + (column - 1));
  raster_.pageChanged();
}

// The cells as writeCells writes them, from the run's kept words where it was written before, else from the glyphs.
void TextGrid::writeRun(std::string_view cells, unsigned carry, int rows, std::uint8_t* const* rowStart) {
  if (!kept_) kept_.reset(new KeptRuns);  // not zeroed: some 50 KB
  KeptRuns& kept = *kept_;
  const std::uint64_t key = runKey(cells, carry, rows);
  const std::size_t seen = kept.find(key, cells, carry, rows);
  if (seen != KeptRuns::kSlots && kept.runs[seen].kept) {
    const KeptRuns::Run& run = kept.runs[seen];
    for (int r = 0; r < rows; ++r) {
      std::uint8_t* const out = rowStart[r];
      for (unsigned w = 0; w < run.words; ++w)
        storeWord(out + 8 * w, (loadWord(out + 8 * w) & run.keep[w]) | run.bits[r][w]);
    }
    return;
  }
  drawCells(cells, carry, rows, rowStart);
  const std::size_t slot = seen != KeptRuns::kSlots ? seen : kept.next++ % KeptRuns::kSlots;
  KeptRuns::Run& run = kept.runs[slot];
  if (seen == KeptRuns::kSlots) {
    kept.keys[slot] = key;
    run.kept = false;
    run.length = static_cast<std::uint8_t>(cells.size());
    run.carry = static_cast<std::uint8_t>(carry);
    run.rows = static_cast<std::uint8_t>(rows);
    std::memcpy(run.codes.data(), cells.data(), cells.size());
    return;
  }
  // The words the run covers, and in each the bits it does not: before its first pixel and after its last.
  const unsigned end = carry + kCellWidth * static_cast<unsigned>(cells.size());
  run.words = static_cast<std::uint8_t>((end + 63) / 64);
  for (unsigned w = 0; w < run.words; ++w) {
    const unsigned from = std::max(carry, 64 * w) - 64 * w, to = std::min(end, 64 * w + 64) - 64 * w;
    const std::uint64_t mine = (~std::uint64_t{0} >> from) & ~(to == 64 ? 0 : ~std::uint64_t{0} >> to);
    std::uint64_t keep = ~mine;
    if constexpr (std::endian::native == std::endian::little) keep = __builtin_bswap64(keep);
    run.keep[w] = keep;
  }
  for (int r = 0; r < rows; ++r) {
    for (unsigned w = 0; w < run.words; ++w) run.bits[r][w] = loadWord(rowStart[r] + 8 * w) & ~run.keep[w];
  }
  run.kept = true;
}

// The cells' glyphs on each of their pixel rows, the first cell's first pixel at bit `carry` (from the left) of the
// byte each rowStart points at; the bits before it and after the last cell stay as they were. Eight cells are 72
// pixels, nine whole bytes, so along a pixel row the run goes eight cells at a time: their rows are put together in
// a register (two pixel rows in one pair), behind the pixels of the byte the run starts in (or that the last eight
// left over), and written as one word and a byte. The last cells are put together the same way and written into the
// word at their place, where the pixels after them are kept.
#if defined(__EMSCRIPTEN__)
// The web page's module keeps within its size budget with the rows one at a time.
void TextGrid::drawCells(std::string_view cells, unsigned carry, int rows, std::uint8_t* const* rowStart) {
  const std::uint64_t carryMask = (std::uint64_t{1} << carry) - 1;
  const auto& glyphRows = cellGlyphRows();
  const std::size_t whole = cells.size() / 8 * 8;  // cells in groups of eight
  const auto rest = static_cast<unsigned>(cells.size() - whole);
  const unsigned restBits = carry + kCellWidth * rest;  // pixels of the last word, carried ones included
  const auto* const codes8 = reinterpret_cast<const std::uint8_t*>(cells.data());
  for (int r = 0; r < rows; ++r) {
    const CellGlyphRow& glyph = glyphRows[static_cast<std::size_t>(r)];
    std::uint8_t* out = rowStart[r];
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
    storeRunEnd(out, carried << 1 << (63 - carry) | run >> carry, run, carry, restBits);
  }
}
#else
void TextGrid::drawCells(std::string_view cells, unsigned carry, int rows, std::uint8_t* const* rowStart) {
  const std::uint64_t carryMask = (std::uint64_t{1} << carry) - 1;
  const auto& glyphs = cellGlyphs();
  const std::size_t whole = cells.size() / 8 * 8;  // cells in groups of eight
  const auto rest = static_cast<unsigned>(cells.size() - whole);
  const unsigned restBits = carry + kCellWidth * rest;  // pixels of the last word, carried ones included
  const auto* const codes8 = reinterpret_cast<const std::uint8_t*>(cells.data());
  // The carried pixels of each row are the low bits of `carried`, the leftmost the highest; a run on a byte's edge
  // has none.
  std::uint64_t carried[kCellHeight];
  for (int r = 0; r < rows; ++r) carried[r] = unsigned(rowStart[r][0]) >> (8 - carry);
  std::size_t at = 0;  // the byte of each row the next eight cells start in
  for (std::size_t group = 0; group < whole; group += 8, at += 9) {
    const std::uint64_t* glyph[8];
    for (int i = 0; i < 8; ++i) glyph[i] = glyphs[codes8[group + static_cast<std::size_t>(i)]].data();
    for (int r = 0; r < rows; r += 2) {
      // The eight cells' 72 pixels: the first 64 in `run`, the last 8 in the low byte of the eighth glyph row.
      const CellRowPair last = rowPair(glyph[7] + r);
      const CellRowPair run = rowPair(glyph[0] + r) << 55 | rowPair(glyph[1] + r) << 46 | rowPair(glyph[2] + r) << 37 |
                              rowPair(glyph[3] + r) << 28 | rowPair(glyph[4] + r) << 19 | rowPair(glyph[5] + r) << 10 |
                              rowPair(glyph[6] + r) << 1 | last >> 8;
      for (int k = 0; k < 2; ++k) {
        std::uint8_t* const out = rowStart[r + k] + at;
        // (Shifted in two steps, so that no shift is by 64 when nothing is carried.)
        storeBigEndian(out, carried[r + k] << 1 << (63 - carry) | run[k] >> carry);
        out[8] = static_cast<std::uint8_t>(run[k] << (8 - carry) | (last[k] & 0xFFu) >> carry);
        carried[r + k] = last[k] & carryMask;
      }
    }
  }
  if (rest == 0) {
    // The carried pixels begin the byte after the run, whose other pixels stay as they were.
    if (carry > 0) {
      for (int r = 0; r < rows; ++r) {
        std::uint8_t* const out = rowStart[r] + at;
        out[0] = static_cast<std::uint8_t>(carried[r] << (8 - carry) | (out[0] & (0xFFu >> carry)));
      }
    }
    return;
  }
  const std::uint64_t* glyph[7];
  for (unsigned i = 0; i < rest; ++i) glyph[i] = glyphs[codes8[whole + i]].data();
  for (int r = 0; r < rows; r += 2) {
    CellRowPair runs = {0, 0};  // up to seven cells, 63 pixels
    for (unsigned i = 0; i < rest; ++i) runs |= rowPair(glyph[i] + r) << (55 - kCellWidth * i);
    for (int k = 0; k < 2; ++k) {
      const std::uint64_t run = runs[k];
      std::uint8_t* const out = rowStart[r + k] + at;
      storeRunEnd(out, carried[r + k] << 1 << (63 - carry) | run >> carry, run, carry, restBits);
    }
  }
}
#endif

void TextGrid::lineEnd() {
  TextCursor& at = cursor();
  if (!onPage_) console_.lineEnd();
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
void TextGrid::scrollTextArea() {
  if (!onPage_) return;
  PageBytes& page = raster_.activeBytes();
  const int lastPixelRow = kTextAreaLastRow * kCellHeight - 1;  // 335
  for (int y = kCellHeight; y <= lastPixelRow; ++y)
    std::copy_n(page.data() + rowOffset(y), kRowBytes, page.data() + rowOffset(y - kCellHeight));
  for (int y = lastPixelRow - kCellHeight + 1; y <= lastPixelRow; ++y)
    std::fill_n(page.data() + rowOffset(y), kRowBytes, std::uint8_t{0});
  TextShadow& shadow = shadows_[raster_.activePage()];
  std::copy(shadow.begin() + kTextColumns, shadow.begin() + kTextAreaLastRow * kTextColumns, shadow.begin());
  std::fill_n(shadow.begin() + (kTextAreaLastRow - 1) * kTextColumns, kTextColumns, std::uint8_t{0});
  raster_.pageChanged();
}

void TextGrid::printText(std::string_view text, bool lineEndAfter) {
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
      if (onPage_ && at.row >= kTextAreaLastRow) {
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

}  // namespace lobeview
