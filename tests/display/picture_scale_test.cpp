// The one scaler of pictures: whole scales are the page's pixels repeated, any other size an area average that
// drops no page column or row, checked against a plain average over the page in double precision.
#include "display/picture_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lobeview {
namespace {

bool litAt(const PageBytes& page, int x, int y) { return (pageRow(page, y)[x / 8] >> (7 - x % 8)) & 1; }

void light(PageBytes& page, int x, int y) {
  page[pixel_mapping::rowOffset(unsigned(y)) + unsigned(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
}

// A lopsided page: a few glyph-like strokes, single pixels, stripes of odd widths.
PageBytes lopsidedPage() {
  PageBytes page{};
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) {
      const bool stroke = (x % 9 == 3 && y % 14 < 9) || (y % 14 == 4 && x % 9 < 6) || (x * 7 + y * 3) % 61 == 0;
      if (stroke || (x > 600 && y > 300 && x % 2 == 0)) light(page, x, y);
    }
  }
  return page;
}

// The average over the page of the picture pixel's box, the page's pixels 1 x 1.5 boxes below scale 1 and the
// rows of the whole-scale picture above it, in double precision.
double referenceLevel(const PageBytes& page, PictureSize size, int i, int j) {
  const int scale = wholePictureScale(size.width, size.height);
  const int rows = scale >= 1 ? kPictureHeightAtOne * scale : kPageHeight;
  const double x0 = double(i) * kPageWidth / size.width, x1 = double(i + 1) * kPageWidth / size.width;
  const double y0 = double(j) * rows / size.height, y1 = double(j + 1) * rows / size.height;
  double lit = 0;
  for (int y = int(std::floor(y0)); y < y1 && y < rows; ++y) {
    const double h = std::min(y1, y + 1.0) - std::max(y0, double(y));
    const int pageY = scale >= 1 ? pageRowOfPictureRow(y, scale) : y;
    for (int x = int(std::floor(x0)); x < x1 && x < kPageWidth; ++x) {
      const double w = std::min(x1, x + 1.0) - std::max(x0, double(x));
      if (litAt(page, x, pageY)) lit += w * h;
    }
  }
  return 255.0 * lit / ((x1 - x0) * (y1 - y0));
}

TEST(PictureScale, WholeScalesRepeatThePagePixels) {
  const PageBytes page = lopsidedPage();
  for (const int scale : {1, 2, 3}) {
    const PictureSize size{720 * scale, 522 * scale};
    const std::vector<std::uint8_t> grey = scalePage(page, size);
    long wrong = 0;
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x)
        wrong +=
            grey[std::size_t(y) * size.width + x] != (litAt(page, x / scale, pageRowOfPictureRow(y, scale)) ? 255 : 0);
    EXPECT_EQ(wrong, 0) << "scale " << scale;
  }
}

struct SizeCase {
  std::string name;
  PictureSize size;
};

// Every other size is the area average: within half a level of rounding (and a hair of double error) of it.
TEST(PictureScale, OtherSizesAreTheAreaAverageOfThePage) {
  const PageBytes page = lopsidedPage();
  const SizeCase cases[] = {
      {"half a laptop's window", {683, 495}},   {"a small canvas", {547, 397}},    {"a thumbnail", {97, 70}},
      {"full screen on a laptop", {1059, 768}}, {"between 2 and 3", {1700, 1233}}, {"one pixel", {1, 1}},
  };
  for (const SizeCase& c : cases) {
    const std::vector<std::uint8_t> grey = scalePage(page, c.size);
    ASSERT_EQ(grey.size(), std::size_t(c.size.width) * c.size.height) << c.name;
    double worst = 0;
    for (int j = 0; j < c.size.height; ++j)
      for (int i = 0; i < c.size.width; ++i)
        worst = std::max(worst, std::abs(grey[std::size_t(j) * c.size.width + i] - referenceLevel(page, c.size, i, j)));
    EXPECT_LE(worst, 0.5 + 1e-6) << c.name;
  }
}

// Every page column and every page row, lit alone, shows in the picture with its whole weight (683 / 720 of a
// picture column, 495 / 348 of a picture row), where picking pixels would show nothing of some of them.
TEST(PictureScale, NoPageColumnOrRowIsDroppedBelowScaleOne) {
  for (int c = 0; c < kPageWidth; ++c) {
    PageBytes page{};
    for (int y = 0; y < kPageHeight; ++y) light(page, c, y);
    int sum = 0;
    for (const std::uint8_t level : scalePage(page, {683, 1})) sum += level;
    ASSERT_NEAR(sum, 255.0 * 683 / 720, 1.0) << "page column " << c;
  }
  for (int r = 0; r < kPageHeight; ++r) {
    PageBytes page{};
    for (int x = 0; x < kPageWidth; ++x) light(page, x, r);
    int sum = 0;
    for (const std::uint8_t level : scalePage(page, {1, 495})) sum += level;
    ASSERT_NEAR(sum, 255.0 * 495 / 348, 1.0) << "page row " << r;
  }
}

// Above scale 1 a one-pixel stroke keeps its weight wherever it falls: the levels across it add up to the same
// width in every place, so one glyph's strokes are as heavy as the next one's.
TEST(PictureScale, StrokesWeighTheSameAboveScaleOne) {
  PageBytes page{};
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 3; x < kPageWidth; x += 11) light(page, x, y);
  const PictureSize size{1059, 768};
  const std::vector<std::uint8_t> grey = scalePage(page, size);
  const int j = 300;
  int strokes = 0;
  for (int i = 0; i < size.width;) {
    if (grey[std::size_t(j) * size.width + i] == 0) {
      ++i;
      continue;
    }
    int sum = 0, brightest = 0;
    for (; i < size.width && grey[std::size_t(j) * size.width + i] != 0; ++i) {
      sum += grey[std::size_t(j) * size.width + i];
      brightest = std::max<int>(brightest, grey[std::size_t(j) * size.width + i]);
    }
    EXPECT_NEAR(sum, 255.0 * 1059 / 720, 2.0) << "stroke " << strokes;
    EXPECT_GE(brightest, 128) << "stroke " << strokes;
    ++strokes;
  }
  EXPECT_EQ(strokes, 66);
}

struct FitCase {
  std::string name;
  int width, height;
  bool sharp;
  PictureSize picture;
};

TEST(PictureScale, TheFittedPictureIsTheLargestOfItsShapeOrTheLargestWholeScale) {
  const FitCase cases[] = {
      {"whole scale 2", 1440, 1044, false, {1440, 1044}},
      {"a laptop screen, smooth", 1366, 768, false, {1059, 768}},
      {"a laptop screen, sharp", 1366, 768, true, {720, 522}},
      {"half a laptop's width", 683, 768, false, {683, 495}},
      {"too small for sharp pixels", 683, 768, true, {683, 495}},
      {"a wide box", 3000, 1100, true, {1440, 1044}},
      {"a wide box, smooth", 3000, 1100, false, {1517, 1100}},
      {"one pixel", 1, 1, false, {1, 1}},
      {"nothing", 0, -5, false, {1, 1}},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(fittedPictureSize(c.width, c.height, c.sharp), c.picture)
        << c.name << ": " << fittedPictureSize(c.width, c.height, c.sharp).width << " x "
        << fittedPictureSize(c.width, c.height, c.sharp).height;
}

}  // namespace
}  // namespace lobeview
