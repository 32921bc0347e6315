// The picture of a page as the window shows it. Every page row becomes one picture row, repeated as the window
// repeats it; with the "up" filter a repeated row is all zeros. --picture and Print Screen store one bit a pixel
// with a palette of black and the phosphor, and code it as the snapshot is (every run a copy of the byte before
// it): a 1440 x 1044 picture of a plot is about 12 KB, made in a tenth of a millisecond or so, where 8-bit RGB
// through libpng and zlib's run-length strategy took 9 to 12 ms for 19 KB. kitty's terminals get the same one bit
// a pixel through libpng.
#include "pldriver/picture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "display/display_surface.h"
#include "pldriver/page_output.h"

namespace lobeview {

namespace {

void appendPngBytes(png_structp png, png_bytep data, std::size_t length) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (...) {
    appended = false;
  }
  // Outside the handler: the error jumps away and must not unwind through libpng's C frames.
  if (!appended) png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// A page byte's eight pixels widened to 8 N bits, most significant first.
void widenByte(std::uint8_t byte, int scale, std::uint8_t* out) {
  int bit = 0;
  for (int i = 0; i < scale; ++i) out[i] = 0;
  for (int p = 0; p < 8; ++p) {
    const bool lit = (byte >> (7 - p)) & 1;
    for (int k = 0; k < scale; ++k, ++bit) {
      if (lit) out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (0x80 >> (bit % 8)));
    }
  }
}

// One picture row of a page row: 8-bit RGB, or one bit a pixel.
void makePictureRow(const std::uint8_t* bits, int scale, Rgb lit, PictureColours colours, unsigned char* out) {
  if (colours == PictureColours::twoColourPalette) {
    for (int b = 0; b < kPageWidth / 8; ++b) widenByte(bits[b], scale, out + std::size_t(b) * scale);
    return;
  }
  for (int x = 0; x < kPageWidth; ++x) {
    const bool on = (bits[x / 8] >> (7 - x % 8)) & 1;
    for (int k = 0; k < scale; ++k) {
      *out++ = on ? lit.r : 0;
      *out++ = on ? lit.g : 0;
      *out++ = on ? lit.b : 0;
    }
  }
}

// libpng reports an error by a long jump back to the setjmp here; `write` (the header and the rows) must own nothing
// with a destructor the jump could skip: its row buffers are the caller's.
template <class Write>
bool encodePng(std::vector<unsigned char>& bytes, const Write& write) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, appendPngBytes, flushNothing);
  write(png, info);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The page as RGB rows, or (colours == twoColourPalette) one bit a pixel.
bool writePicturePng(const PageBytes& page, int scale, Rgb lit, PictureColours colours, int level, int firstRow,
                     int endRow, std::vector<unsigned char>& row, std::vector<unsigned char>& bytes) {
  return encodePng(bytes, [&](png_structp png, png_infop info) {
    const int width = pictureWidth(scale);
    const int height = endRow - firstRow;
    if (colours == PictureColours::twoColourPalette) {
      png_color palette[2] = {{0, 0, 0}, {lit.r, lit.g, lit.b}};
      png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_set_PLTE(png, info, palette, 2);
    } else {
      png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, level);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    int rowShown = -1;
    for (int y = firstRow; y < endRow; ++y) {
      const int pageRow = pageRowOfPictureRow(y, scale);
      if (pageRow != rowShown) {
        rowShown = pageRow;
        makePictureRow(page.data() + pixel_mapping::rowOffset(unsigned(pageRow)), scale, lit, colours, row.data());
      }
      png_write_row(png, row.data());
    }
  });
}

// The grey levels as RGB, or (colours == twoColourPalette) as 8-bit indices into a palette of the 256 shades.
bool writeGreyPicturePng(const std::vector<std::uint8_t>& grey, PictureSize size, Rgb lit, PictureColours colours,
                         int level, std::vector<unsigned char>& row, std::vector<unsigned char>& bytes) {
  return encodePng(bytes, [&](png_structp png, png_infop info) {
    const bool palette = colours == PictureColours::twoColourPalette;
    png_set_IHDR(png, info, png_uint_32(size.width), png_uint_32(size.height), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> shades{};
    if (palette) {
      for (unsigned g = 0; g < 256; ++g) {
        const auto grey8 = static_cast<std::uint8_t>(g);
        shades[g] = {shadeOf(lit.r, grey8), shadeOf(lit.g, grey8), shadeOf(lit.b, grey8)};
      }
      png_set_PLTE(png, info, shades.data(), 256);
    }
    png_set_compression_level(png, level);
    png_write_info(png, info);
    for (int y = 0; y < size.height; ++y) {
      const std::uint8_t* levels = grey.data() + std::size_t(y) * std::size_t(size.width);
      if (palette) {
        png_write_row(png, levels);
        continue;
      }
      for (int x = 0; x < size.width; ++x) {
        row[std::size_t(x) * 3] = shadeOf(lit.r, levels[x]);
        row[std::size_t(x) * 3 + 1] = shadeOf(lit.g, levels[x]);
        row[std::size_t(x) * 3 + 2] = shadeOf(lit.b, levels[x]);
      }
      png_write_row(png, row.data());
    }
  });
}

// The page at a whole scale, one bit a pixel: each page byte widened by a table of its 256 values, each row made
// once (a repeat is "up" filtered: zeros), the whole coded at once as the snapshot is.
std::vector<unsigned char> encodeFewestColoursPng(const PageBytes& page, int scale, Rgb lit, int firstRow, int endRow) {
  const std::size_t rowBytes = std::size_t(pictureWidth(scale)) / 8;
  const std::size_t stride = rowBytes + 1;
  const std::size_t height = std::size_t(endRow - firstRow);
  const std::size_t rawBytes = stride * height;
  std::unique_ptr<unsigned char[]> raw(new (std::nothrow) unsigned char[rawBytes + 8]);
  std::vector<std::uint8_t> widened;
  try {
    widened.resize(256 * std::size_t(scale));
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (!raw) return {};
  for (unsigned byte = 0; byte < 256; ++byte) widenByte(std::uint8_t(byte), scale, &widened[byte * unsigned(scale)]);
  std::memset(raw.get() + rawBytes, 0, 8);
  int rowShown = -1;
  for (int y = firstRow; y < endRow; ++y) {
    unsigned char* row = raw.get() + std::size_t(y - firstRow) * stride;
    const int pageRow = pageRowOfPictureRow(y, scale);
    if (pageRow == rowShown) {
      row[0] = PNG_FILTER_VALUE_UP;
      std::memset(row + 1, 0, rowBytes);
      continue;
    }
    rowShown = pageRow;
    row[0] = PNG_FILTER_VALUE_NONE;
    const std::uint8_t* bits = page.data() + pixel_mapping::rowOffset(unsigned(pageRow));
    for (int b = 0; b < kPageWidth / 8; ++b)
      std::memcpy(row + 1 + std::size_t(b) * unsigned(scale), &widened[bits[b] * unsigned(scale)], std::size_t(scale));
  }
  const unsigned char palette[6] = {0, 0, 0, lit.r, lit.g, lit.b};
  return encodeRunLengthPng(raw.get(), rawBytes, {pictureWidth(scale), endRow - firstRow, 1, PNG_COLOR_TYPE_PALETTE},
                            palette);
}

}  // namespace

std::vector<unsigned char> encodeSizedPicturePng(const PageBytes& page, PictureSize size, Phosphor phosphor,
                                                 PictureColours colours, int level) {
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  const int scale = wholePictureScale(size.width, size.height);
  if (scale >= 1 && size == PictureSize{pictureWidth(scale), pictureHeight(scale)})
    return encodePicturePng(page, scale, phosphor, colours, level);
  const std::vector<std::uint8_t> grey = scalePage(page, size);
  std::vector<unsigned char> row(std::size_t(size.width) * 3);
  std::vector<unsigned char> bytes;
  const PictureColours stored = colours == PictureColours::rgb ? colours : PictureColours::twoColourPalette;
  if (!writeGreyPicturePng(grey, size, phosphorColour(phosphor), stored, level, row, bytes)) return {};
  return bytes;
}

Rgb phosphorColour(Phosphor phosphor) {
  switch (phosphor) {
    case Phosphor::green:
      return {51, 255, 51};
    case Phosphor::amber:
      return {255, 176, 0};
    case Phosphor::white:
      break;
  }
  return {255, 255, 255};
}

int pictureWidth(int scale) { return kPageWidth * scale; }

// 348 * 1.5 N rows: 522 N, whole for every N.
int pictureHeight(int scale) { return kPageHeight * scale * 3 / 2; }

std::vector<unsigned char> encodePicturePng(const PageBytes& page, int scale, Phosphor phosphor, PictureColours colours,
                                            int level, int firstRow, int endRow) {
  if (endRow < 0) endRow = pictureHeight(scale);
  if (colours == PictureColours::fewest)
    return encodeFewestColoursPng(page, scale, phosphorColour(phosphor), firstRow, endRow);
  const std::size_t rowBytes =
      colours == PictureColours::rgb ? std::size_t(pictureWidth(scale)) * 3 : std::size_t(pictureWidth(scale)) / 8;
  std::vector<unsigned char> row(rowBytes);
  std::vector<unsigned char> bytes;
  if (!writePicturePng(page, scale, phosphorColour(phosphor), colours, level, firstRow, endRow, row, bytes)) return {};
  return bytes;
}

std::vector<unsigned char> encodePicturePng(const PageBytes& page, const WindowOptions& options) {
  return encodePicturePng(page, std::max(1, options.scale), options.phosphor, PictureColours::fewest, 6);
}

std::string screenshotFileName(std::int64_t t) {
  const std::time_t time = static_cast<std::time_t>(t);
  std::tm local{};
  localtime_r(&time, &local);
  char name[64];
  std::strftime(name, sizeof name, "lobeview-%Y%m%d-%H%M%S.png", &local);
  return name;
}

}  // namespace lobeview
