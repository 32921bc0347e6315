// libchafa is looked up once with dlopen. Its canvas is given the page as the one scaler draws it at two by four
// pixels a cell, so that each braille dot is one picture pixel and every page column and row counts, and read back
// cell by cell as characters: no colours and no escape sequences, which any terminal shows.
#include "pldriver/terminal_text_plot.h"

#include <chafa.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>

#include "display/picture_scale.h"

namespace lobeview {

namespace {

constexpr const char* kChafaLibrary = "libchafa.so.0";

// clang-format off
#define LOBEVIEW_CHAFA_FUNCTIONS(F)                                                                          \
  F(chafa_symbol_map_new) F(chafa_symbol_map_add_by_tags) F(chafa_symbol_map_unref)                          \
  F(chafa_canvas_config_new) F(chafa_canvas_config_set_geometry) F(chafa_canvas_config_set_canvas_mode)      \
  F(chafa_canvas_config_set_symbol_map) F(chafa_canvas_config_set_preprocessing_enabled)                     \
  F(chafa_canvas_config_unref) F(chafa_canvas_new)                    \
  F(chafa_canvas_draw_all_pixels) F(chafa_canvas_get_char_at) F(chafa_canvas_unref) F(chafa_set_n_threads)
// clang-format on

struct ChafaLibrary {
#define LOBEVIEW_CHAFA_POINTER(name) decltype(&::name) name = nullptr;
  LOBEVIEW_CHAFA_FUNCTIONS(LOBEVIEW_CHAFA_POINTER)
#undef LOBEVIEW_CHAFA_POINTER
};

ChafaLibrary gChafa;
bool gChafaTried = false;
bool gChafaLoaded = false;
std::string gChafaError;

bool loadChafa() {
  if (gChafaTried) return gChafaLoaded;
  gChafaTried = true;
  void* library = dlopen(kChafaLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    gChafaError = std::string("cannot load ") + kChafaLibrary + (why ? std::string(": ") + why : std::string());
    return false;
  }
  ChafaLibrary chafa;
#define LOBEVIEW_CHAFA_LOOKUP(name)                                           \
  chafa.name = reinterpret_cast<decltype(chafa.name)>(dlsym(library, #name)); \
  if (!chafa.name) {                                                          \
    gChafaError = std::string(kChafaLibrary) + " has no " #name;              \
    dlclose(library);                                                         \
    return false;                                                             \
  }
  LOBEVIEW_CHAFA_FUNCTIONS(LOBEVIEW_CHAFA_LOOKUP)
#undef LOBEVIEW_CHAFA_LOOKUP
  // The plot is small; and a statically linked viewer must not have a library start threads on the C library it
  // loaded beside its own.
  chafa.chafa_set_n_threads(1);
  gChafa = chafa;
  gChafaLoaded = true;
  return true;
}

// A character of the Basic Multilingual Plane (braille, blocks, space) in UTF-8.
std::string encodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xc0 | (c >> 6));
    out += char(0x80 | (c & 0x3f));
  } else {
    out += char(0xe0 | ((c >> 12) & 0x0f));
    out += char(0x80 | ((c >> 6) & 0x3f));
    out += char(0x80 | (c & 0x3f));
  }
  return out;
}

}  // namespace

bool textPlotAvailable(std::string& reason) {
  if (loadChafa()) return true;
  reason = gChafaError;
  return false;
}

TextPlotCells textPlotCells(int columns, int rows, int cellWidth, int cellHeight) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (cellWidth <= 0 || cellHeight <= 0) {
    cellWidth = 1;
    cellHeight = 2;
  }
  // Across in cells: rows * (720 / 522) * (cellHeight / cellWidth), rounded; the width decides when that is wider.
  const long long across = (2LL * rows * kPictureWidthAtOne * cellHeight + kPictureHeightAtOne * cellWidth) /
                           (2LL * kPictureHeightAtOne * cellWidth);
  if (across <= columns) return {int(std::max(across, 1LL)), rows};
  const long long down = (2LL * columns * kPictureHeightAtOne * cellWidth + kPictureWidthAtOne * cellHeight) /
                         (2LL * kPictureWidthAtOne * cellHeight);
  return {columns, int(std::clamp(down, 1LL, (long long)rows))};
}

std::vector<std::string> textPlotLines(const PageBytes& page, TextPlotCells cells) {
  if (!loadChafa()) return {};
  const int columns = std::max(cells.columns, 1), rows = std::max(cells.rows, 1);
  const PictureSize dots{columns * 2, rows * 4};
  const std::vector<std::uint8_t> grey = scalePage(page, dots);
  // A dot stands for several page pixels across and down, and a one-pixel line covers only a share of it: the
  // levels are raised by that many, so that a line lights the dots it crosses, as chafa lights a dot from half on.
  const int gain =
      std::max({1, (kPageWidth + dots.width - 1) / dots.width, (kPageHeight + dots.height - 1) / dots.height});
  // chafa works on eight by eight pixels a cell: each dot is handed over as the four by two pixels it covers, so
  // that chafa has nothing to resample.
  const int width = columns * 8, height = rows * 8;
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int level = std::min(255, grey[std::size_t(y / 2) * std::size_t(dots.width) + std::size_t(x / 4)] * gain);
      std::uint8_t* out = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      out[0] = out[1] = out[2] = static_cast<std::uint8_t>(level);
      out[3] = 255;
    }
  }
  ChafaSymbolMap* symbols = gChafa.chafa_symbol_map_new();
  gChafa.chafa_symbol_map_add_by_tags(symbols, ChafaSymbolTags(CHAFA_SYMBOL_TAG_BRAILLE | CHAFA_SYMBOL_TAG_SPACE));
  ChafaCanvasConfig* config = gChafa.chafa_canvas_config_new();
  gChafa.chafa_canvas_config_set_geometry(config, columns, rows);
  gChafa.chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_FGBG);
  gChafa.chafa_canvas_config_set_symbol_map(config, symbols);
  gChafa.chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  ChafaCanvas* canvas = gChafa.chafa_canvas_new(config);
  gChafa.chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), width, height, width * 4);
  std::vector<std::string> lines(static_cast<std::size_t>(rows));
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const gunichar c = gChafa.chafa_canvas_get_char_at(canvas, x, y);
      lines[std::size_t(y)] += encodeUtf8(c == 0 || c > 0xffff ? U' ' : char32_t(c));
    }
  }
  gChafa.chafa_canvas_unref(canvas);
  gChafa.chafa_canvas_config_unref(config);
  gChafa.chafa_symbol_map_unref(symbols);
  return lines;
}

}  // namespace lobeview
