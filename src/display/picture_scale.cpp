// Area averaging in whole numbers. Along one axis a source of S pixels goes to a target of T: target pixel i covers
// [i S, (i + 1) S) and source pixel j covers [j T, (j + 1) T) in units of 1 / T of a source pixel, so every weight
// is the whole length of an overlap and the weights of one target pixel add up to S. A target pixel's level is then
// 255 times the lit weight over S_x S_y, rounded to the nearest: exact, and the same on every machine.
#include "display/picture_scale.h"

#include <algorithm>
#include <cstddef>

namespace lobeview {

namespace {

// Calls take(j, weight) for each source pixel j under target pixel i, S source pixels going to T.
template <typename Take>
void forEachOverlap(long long i, long long s, long long t, Take&& take) {
  const long long begin = i * s, end = (i + 1) * s;
  for (long long j = begin / t; j * t < end; ++j)
    take(int(j), std::uint32_t(std::min(end, (j + 1) * t) - std::max(begin, j * t)));
}

}  // namespace

int wholePictureScale(int width, int height) {
  return std::max(0, std::min(width / kPictureWidthAtOne, height / kPictureHeightAtOne));
}

PictureSize fittedPictureSize(int width, int height, bool sharp) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int scale = wholePictureScale(width, height);
  if (sharp && scale >= 1) return {kPictureWidthAtOne * scale, kPictureHeightAtOne * scale};
  const long long w = width, h = height;
  PictureSize size;
  if (w * kPictureHeightAtOne <= h * kPictureWidthAtOne) {  // the width is what limits it
    size.width = width;
    size.height = int(std::min(h, (w * kPictureHeightAtOne + kPictureWidthAtOne / 2) / kPictureWidthAtOne));
  } else {
    size.height = height;
    size.width = int(std::min(w, (h * kPictureWidthAtOne + kPictureHeightAtOne / 2) / kPictureHeightAtOne));
  }
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  return size;
}

std::vector<std::uint8_t> scalePage(const PageBytes& page, PictureSize size) {
  const int width = std::max(size.width, 1), height = std::max(size.height, 1);
  // Across, the page's 720 columns; repeating each N times first would change no average. Down, the rows of the
  // whole-scale picture below the size, or the page's own rows below scale 1.
  const int scale = wholePictureScale(width, height);
  const int sourceRows = scale >= 1 ? kPictureHeightAtOne * scale : kPageHeight;

  // Each page row's lit weight under every target column.
  std::vector<std::uint32_t> rowSums(std::size_t(kPageHeight) * std::size_t(width));
  for (int y = 0; y < kPageHeight; ++y) {
    const std::uint8_t* row = pageRow(page, y);
    std::uint32_t* sums = rowSums.data() + std::size_t(y) * std::size_t(width);
    for (int i = 0; i < width; ++i) {
      std::uint32_t sum = 0;
      forEachOverlap(i, kPageWidth, width, [&](int x, std::uint32_t weight) {
        if ((row[x / 8] >> (7 - x % 8)) & 1u) sum += weight;
      });
      sums[i] = sum;
    }
  }

  const std::uint64_t whole = std::uint64_t(kPageWidth) * std::uint64_t(sourceRows);
  std::vector<std::uint8_t> grey(std::size_t(width) * std::size_t(height));
  std::vector<std::uint64_t> lit(static_cast<std::size_t>(width));
  for (int j = 0; j < height; ++j) {
    std::fill(lit.begin(), lit.end(), 0);
    forEachOverlap(j, sourceRows, height, [&](int sourceRow, std::uint32_t weight) {
      const int y = scale >= 1 ? pageRowOfPictureRow(sourceRow, scale) : sourceRow;
      const std::uint32_t* sums = rowSums.data() + std::size_t(y) * std::size_t(width);
      for (int i = 0; i < width; ++i) lit[std::size_t(i)] += std::uint64_t(weight) * sums[i];
    });
    std::uint8_t* out = grey.data() + std::size_t(j) * std::size_t(width);
    for (int i = 0; i < width; ++i) out[i] = std::uint8_t((255u * lit[std::size_t(i)] + whole / 2) / whole);
  }
  return grey;
}

}  // namespace lobeview
