// Snapshots and dumps: the PNG holds the page pixel for pixel in the adapter's layout, and the dumps hold the pages
// and text shadows in the order outside checks read them.
#include "pldriver/page_output.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/display_surface.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

void light(PageBytes& page, int x, int y) {
  page[(y % 4) * 8192 + (y / 4) * 90 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

// A lopsided pattern: the corners, a short diagonal and an "F", so that flips, bank mix-ups and bit order show.
PageBytes lopsidedPage() {
  PageBytes page{};
  light(page, 0, 0);
  light(page, 719, 0);
  light(page, 0, 347);
  light(page, 719, 347);
  for (int i = 0; i < 40; ++i) light(page, 100 + i, 50 + i);
  for (int y = 200; y < 230; ++y) light(page, 300, y);
  for (int x = 300; x < 320; ++x) light(page, x, 200);
  for (int x = 300; x < 312; ++x) light(page, x, 214);
  return page;
}

std::vector<unsigned char> greyOf(const std::vector<unsigned char>& png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  image.format = PNG_FORMAT_GRAY;
  std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
  return grey;
}

std::vector<unsigned char> pngOf(int width, int height, int format, const std::vector<unsigned char>& pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<unsigned char> png(size);
  png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
  png.resize(size);
  return png;
}

TEST(PagePng, IsAOneBitGreyImageOfThePageSize) {
  const std::vector<unsigned char> png = encodePagePng(lopsidedPage());
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(0, std::memcmp(png.data() + 12, "IHDR", 4));
  const auto be32 = [&](int at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  EXPECT_EQ(be32(16), 720);
  EXPECT_EQ(be32(20), 348);
  EXPECT_EQ(png[24], 1);  // bit depth: 90 bytes a row
  EXPECT_EQ(png[25], 0);  // colour type: grey
}

TEST(PagePng, LitPixelsAre255AndDarkOnes0WhereThePageHasThem) {
  const PageBytes page = lopsidedPage();
  const std::vector<unsigned char> grey = greyOf(encodePagePng(page));
  ASSERT_EQ(grey.size(), 720u * 348u);
  int lit = 0;
  for (int y = 0; y < 348; ++y) {
    for (int x = 0; x < 720; ++x) {
      const unsigned char value = grey[y * 720 + x];
      ASSERT_TRUE(value == 0 || value == 255) << x << "," << y;
      lit += value == 255;
    }
  }
  EXPECT_EQ(lit, 4 + 40 + 30 + 19 + 11);  // the F's bars share its stem's pixels
  EXPECT_EQ(grey[0], 255);
  EXPECT_EQ(grey[719], 255);
  EXPECT_EQ(grey[347 * 720], 255);
  EXPECT_EQ(grey[(50 + 7) * 720 + 107], 255);  // the diagonal, in bank 1
  EXPECT_EQ(grey[(50 + 7) * 720 + 108], 0);
  EXPECT_EQ(grey[214 * 720 + 311], 255);  // the F's short bar
  EXPECT_EQ(grey[214 * 720 + 312], 0);
}

TEST(PagePng, RoundTripGivesThePageBack) {
  const PageBytes page = lopsidedPage();
  PageBytes decoded{};
  ASSERT_TRUE(decodePagePng(encodePagePng(page), decoded));
  EXPECT_EQ(decoded, page);
}

// The encoder sends runs of equal bytes as copies of 3 to 258 bytes and everything else as literals: pages of every
// run length, of no runs at all (its largest output) and of nothing but one run give the page back through libpng.
TEST(PagePng, RoundTripGivesBackPagesOfEveryRunLength) {
  struct Case {
    const char* name;
    PageBytes page;
  };
  std::vector<Case> cases;
  cases.push_back({"all dark", PageBytes{}});
  PageBytes lit;
  lit.fill(0xFF);
  cases.push_back({"all lit", lit});
  PageBytes noise;
  std::uint32_t state = 12345;
  for (auto& byte : noise) byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  cases.push_back({"noise", noise});
  // Runs of 1, 2, 3, ... bytes of alternating values, through every copy length and past 258.
  PageBytes runs{};
  std::size_t at = 0;
  for (int length = 1; at < runs.size(); ++length) {
    for (int i = 0; i < length && at < runs.size(); ++i) runs[at++] = static_cast<std::uint8_t>(length % 2 ? 0x5A : 0);
  }
  cases.push_back({"runs", runs});
  for (const Case& c : cases) {
    const std::vector<unsigned char> png = encodePagePng(c.page);
    PageBytes decoded{};
    ASSERT_TRUE(decodePagePng(png, decoded)) << c.name;
    for (int y = 0; y < 348; ++y) {
      const int row = (y % 4) * 8192 + (y / 4) * 90;
      ASSERT_TRUE(std::equal(c.page.begin() + row, c.page.begin() + row + 90, decoded.begin() + row))
          << c.name << ", row " << y;
    }
  }
}

TEST(PagePng, DecodeRefusesWhatIsNotAPageSnapshot) {
  PageBytes decoded{};
  std::vector<unsigned char> grey(720 * 348, 0);
  grey[5] = 128;  // neither lit nor dark
  EXPECT_FALSE(decodePagePng(pngOf(720, 348, PNG_FORMAT_GRAY, grey), decoded));
  EXPECT_FALSE(decodePagePng(pngOf(720, 347, PNG_FORMAT_GRAY, std::vector<unsigned char>(720 * 347, 0)), decoded));
  EXPECT_FALSE(decodePagePng(pngOf(720, 348, PNG_FORMAT_RGB, std::vector<unsigned char>(3 * 720 * 348, 0)), decoded));
  EXPECT_FALSE(decodePagePng({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, decoded));
  EXPECT_TRUE(decodePagePng(pngOf(720, 348, PNG_FORMAT_GRAY, std::vector<unsigned char>(720 * 348, 255)), decoded));
}

TEST(PageDumps, HoldPageZeroThenPageOneAndTheirTextShadows) {
  testing::StringConsole console;
  testing::NullDriver driver;
  DisplaySurface surface(console);
  surface.attachDriver(&driver);
  surface.enterGraphicsMode(1, 0);
  surface.moveCursor(3, 7);
  surface.printText("Hi", false);  // page 1 only
  surface.setPages(0, 0);
  surface.moveCursor(25, 80);
  surface.printText("z", false);

  const std::vector<unsigned char> pages = dumpPages(surface);
  ASSERT_EQ(pages.size(), 65536u);
  EXPECT_TRUE(std::equal(surface.page(0).begin(), surface.page(0).end(), pages.begin()));
  EXPECT_TRUE(std::equal(surface.page(1).begin(), surface.page(1).end(), pages.begin() + 32768));

  const std::vector<unsigned char> text = dumpTextShadows(surface);
  ASSERT_EQ(text.size(), 4000u);
  EXPECT_EQ(text[24 * 80 + 79], 'z');       // page 0, row 25, column 80: its last byte
  EXPECT_EQ(text[2000 + 2 * 80 + 6], 'H');  // page 1, row 3, column 7
  EXPECT_EQ(text[2000 + 2 * 80 + 7], 'i');
  EXPECT_EQ(text[2 * 80 + 6], 0);  // nothing written there on page 0
}

}  // namespace
}  // namespace lobeview
