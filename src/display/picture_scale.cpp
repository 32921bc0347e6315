// Area averaging in whole numbers. Along one axis a source of S pixels goes to a target of T: target pixel i covers
// [i S, (i + 1) S) and source pixel j covers [j T, (j + 1) T) in units of 1 / T of a source pixel, so every weight
// is the whole length of an overlap and the weights of one target pixel add up to S. A target pixel's level is then
// 255 times the lit weight over S_x S_y, rounded to the nearest: exact, and the same on every machine.
#include "display/picture_scale.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace lobeview {

namespace {

// How much of source pixel j lies under target pixel i, s source pixels going to t (in units of 1 / t of a source
// pixel); target pixel i covers the source pixels from i s / t, rounded down, while j t < (i + 1) s. Sides stay
// below 2^15, so every product fits 32 bits. (Plain comparisons: the web module is built for size, where std::min
// and std::max stay calls.)
std::uint32_t overlap(unsigned i, unsigned j, unsigned s, unsigned t) {
  const unsigned begin = i * s, end = begin + s, low = j * t, high = low + t;
  return (high < end ? high : end) - (low > begin ? low : begin);
}

}  // namespace

int wholePictureScale(int width, int height) {
  const int across = width / kPictureWidthAtOne, down = height / kPictureHeightAtOne;
  const int scale = across < down ? across : down;
  return scale > 0 ? scale : 0;
}

PictureSize fittedPictureSize(int width, int height, bool sharp) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  const int scale = wholePictureScale(width, height);
  if (sharp && scale >= 1) return {kPictureWidthAtOne * scale, kPictureHeightAtOne * scale};
  const long long w = width, h = height;
  long long across = w, down = h;
  if (w * kPictureHeightAtOne <= h * kPictureWidthAtOne)  // the width is what limits it
    down = (w * kPictureHeightAtOne + kPictureWidthAtOne / 2) / kPictureWidthAtOne;
  else
    across = (h * kPictureWidthAtOne + kPictureHeightAtOne / 2) / kPictureHeightAtOne;
  if (across > w) across = w;
  if (down > h) down = h;
  return {across < 1 ? 1 : int(across), down < 1 ? 1 : int(down)};
}

void scalePageInto(const std::uint8_t* page, int width, int height, std::uint8_t* grey) {
  // Across, the page's 720 columns; repeating each N times first would change no average. Down, the rows of the
  // whole-scale picture below the size, or the page's own rows below scale 1.
  const int scale = wholePictureScale(width, height);
  const int sourceRows = scale >= 1 ? kPictureHeightAtOne * scale : kPageHeight;
  // Source row r shows page row r * rowsPer / rowsOf: pageRowOfPictureRow, or the page's own rows.
  const int rowsPer = scale >= 1 ? 2 : 1, rowsOf = scale >= 1 ? 3 * scale : 1;
  const std::size_t across = std::size_t(width);

  // Each page row's lit weight under every target column. Plain memory that needs no unwinding: the web module,
  // built with exceptions, would carry a landing pad for a vector.
  const std::size_t bytes = kPageHeight * across * sizeof(std::uint32_t);
  auto* const weights = static_cast<std::uint32_t*>(std::malloc(bytes));
  if (weights == nullptr) return;  // no memory: the levels stay as they were
  std::memset(weights, 0, bytes);
  for (int y = 0; y < kPageHeight; ++y) {
    const std::uint8_t* row = page + pixel_mapping::rowOffset(unsigned(y));
    std::uint32_t* sums = weights + std::size_t(y) * across;
    for (int i = 0; i < width; ++i) {
      for (int x = i * kPageWidth / width; x * width < (i + 1) * kPageWidth; ++x)
        if (row[x >> 3] & (0x80 >> (x & 7))) sums[i] += overlap(i, x, kPageWidth, width);
    }
  }

  // At most 255 x 720 x 522 x 31 (16,384 rows): within 32 bits.
  const std::uint32_t whole = std::uint32_t(kPageWidth) * std::uint32_t(sourceRows);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      std::uint32_t lit = 0;
      for (int r = j * sourceRows / height; r * height < (j + 1) * sourceRows; ++r)
        lit += overlap(j, r, sourceRows, height) * weights[std::size_t(r * rowsPer / rowsOf) * across + std::size_t(i)];
      *grey++ = std::uint8_t((255u * lit + whole / 2) / whole);
    }
  }
  std::free(weights);
}

std::vector<std::uint8_t> scalePage(const PageBytes& page, PictureSize size) {
  const int width = size.width > 1 ? size.width : 1, height = size.height > 1 ? size.height : 1;
  std::vector<std::uint8_t> grey(std::size_t(width) * std::size_t(height));
  scalePageInto(page.data(), width, height, grey.data());
  return grey;
}

}  // namespace lobeview
