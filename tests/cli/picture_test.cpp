// Pictures to share: the shown page in the window's 4:3 shape and phosphor colour, at every scale; written by the
// program at the moment the snapshot is; a polar plot's outer ring comes out round.
#include "pldriver/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/child_process.h"
#include "display/display_surface.h"
#include "pldriver/page_output.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::ChildResult;
using testing::ChildSpec;
using testing::readFileBytes;
using testing::ScratchDirectory;

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  bool lit(int x, int y) const {
    const unsigned char* p = &rgb[(std::size_t(y) * width + x) * 3];
    return p[0] | p[1] | p[2];
  }
};

// The picture as libpng reads it back as RGB, whatever it was stored as.
bool decodeAnyPicture(const std::string& png, RgbPicture& picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = int(image.width);
  picture.height = int(image.height);
  picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

// The picture as libpng reads it back, and whether it was stored as the window's pictures are: one bit a pixel with
// a palette (of black and the phosphor).
bool decodePicture(const std::string& png, RgbPicture& picture) {
  if (png.size() < 26 || png[24] != 1 || png[25] != PNG_COLOR_TYPE_PALETTE) return false;
  return decodeAnyPicture(png, picture);
}

bool pageLit(const PageBytes& page, int x, int y) {
  return (page[(y % 4) * 8192 + (y / 4) * 90 + x / 8] >> (7 - x % 8)) & 1;
}

// A lopsided page: the corners, a diagonal and an "F", so that flips and row slips show.
PageBytes lopsidedPage() {
  PageBytes page{};
  auto light = [&](int x, int y) { page[(y % 4) * 8192 + (y / 4) * 90 + x / 8] |= std::uint8_t(0x80 >> (x % 8)); };
  for (auto [x, y] : {std::pair{0, 0}, {719, 0}, {0, 347}, {719, 347}}) light(x, y);
  for (int i = 0; i < 60; ++i) light(100 + i, 50 + i);
  for (int y = 200; y < 230; ++y) light(300, y);
  for (int x = 300; x < 320; ++x) light(x, 200);
  for (int x = 300; x < 312; ++x) light(x, 214);
  return page;
}

// How many picture pixels differ from the page stretched N across and by the row rule down, lit in colour.
long mismatches(const RgbPicture& picture, const PageBytes& page, int scale, Rgb colour) {
  long wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    const int pageRow = pageRowOfPictureRow(y, scale);
    for (int x = 0; x < picture.width; ++x) {
      const unsigned char* p = &picture.rgb[(std::size_t(y) * picture.width + x) * 3];
      const bool on = pageLit(page, x / scale, pageRow);
      const Rgb want = on ? colour : Rgb{0, 0, 0};
      wrong += p[0] != want.r || p[1] != want.g || p[2] != want.b;
    }
  }
  return wrong;
}

TEST(Picture, EveryScaleGivesTheWindowsShapeWithEveryPageRowShown) {
  struct Case {
    int scale;
    int width, height;
    Phosphor phosphor;
  };
  const PageBytes page = lopsidedPage();
  for (const Case& c : {Case{1, 720, 522, Phosphor::white}, Case{2, 1440, 1044, Phosphor::green},
                        Case{3, 2160, 1566, Phosphor::amber}, Case{4, 2880, 2088, Phosphor::white}}) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(pictureWidth(c.scale), c.width);
    EXPECT_EQ(pictureHeight(c.scale), c.height);
    RgbPicture picture;
    const std::vector<unsigned char> png = encodePicturePng(page, {c.scale, c.phosphor});
    ASSERT_TRUE(decodePicture(std::string(png.begin(), png.end()), picture));
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    EXPECT_EQ(mismatches(picture, page, c.scale, phosphorColour(c.phosphor)), 0);

    // Rows go down in order, none is skipped, and each is repeated N or 2 N times (1.5 N on average).
    std::vector<int> repeats(kPageHeight, 0);
    for (int y = 0; y < c.height; ++y) {
      const int row = pageRowOfPictureRow(y, c.scale);
      ASSERT_TRUE(row >= 0 && row < kPageHeight);
      if (y > 0) {
        ASSERT_LE(row - pageRowOfPictureRow(y - 1, c.scale), 1);
      }
      ++repeats[row];
    }
    for (int row = 0; row < kPageHeight; ++row) {
      EXPECT_TRUE(repeats[row] == c.scale + c.scale / 2 || repeats[row] == c.scale + (c.scale + 1) / 2) << row;
    }
  }
}

// The fewest colours' picture (--picture, Print Screen) is the 8-bit RGB picture's pixels, at every whole scale, in
// every phosphor, for a row range as for the whole, and at a size that is no whole scale (the 256 shades).
TEST(Picture, TheFewestColoursDecodeToTheRgbPicturesPixels) {
  const PageBytes page = lopsidedPage();
  const std::string_view kinds[] = {"whole", "rows 7..400", "sized 1000 x 700"};
  for (const Phosphor phosphor : {Phosphor::white, Phosphor::green, Phosphor::amber})
    for (int scale = 1; scale <= 4; ++scale)
      for (const std::string_view kind : kinds) {
        SCOPED_TRACE(std::to_string(scale) + " " + std::string(kind) + " " + std::to_string(int(phosphor)));
        auto encode = [&](PictureColours colours) {
          const std::vector<unsigned char> png =
              kind == kinds[0]   ? encodePicturePng(page, scale, phosphor, colours, 6)
              : kind == kinds[1] ? encodePicturePng(page, scale, phosphor, colours, 6, 7, 400)
                                 : encodeSizedPicturePng(page, {1000 + scale, 700}, phosphor, colours);
          return std::string(png.begin(), png.end());
        };
        RgbPicture rgb, fewest;
        ASSERT_TRUE(decodeAnyPicture(encode(PictureColours::rgb), rgb));
        const std::string stored = encode(PictureColours::fewest);
        ASSERT_TRUE(decodeAnyPicture(stored, fewest));
        EXPECT_EQ(stored[25], PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(stored[24], kind == kinds[2] ? 8 : 1);
        ASSERT_EQ(fewest.width, rgb.width);
        ASSERT_EQ(fewest.height, rgb.height);
        EXPECT_TRUE(fewest.rgb == rgb.rgb);
      }
}

TEST(Picture, ScreenshotNamesCarryTheLocalDateAndTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(screenshotFileName(0), "lobeview-19700101-000000.png");
  EXPECT_EQ(screenshotFileName(1798012345), "lobeview-20261223-075225.png");
}

class PictureRun : public ::testing::Test {
 protected:
  ChildResult run(std::vector<std::string> args) {
    ChildSpec launch;
    launch.argv = {LOBEVIEW_BINARY, "--driver=headless"};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.workingDirectory = dir.path();
    std::filesystem::copy_file(testing::sourcePath("examples/yagi3_20m_fs.plt"), dir.file("yagi3_20m_fs.plt"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(testing::sourcePath("examples/dipole_20m_fs.plt"), dir.file("dipole_20m_fs.plt"),
                               std::filesystem::copy_options::overwrite_existing);
    return testing::runChild(launch);
  }
  ScratchDirectory dir;
};

TEST_F(PictureRun, IsWrittenWithTheSnapshotAtEveryScale) {
  for (int scale = 1; scale <= 4; ++scale) {
    SCOPED_TRACE(scale);
    // The script ends with the second antenna on display: the picture shows the page the snapshot shows.
    const ChildResult r = run({"--keys=Adipole_20m_fs{Enter}", "--scale=" + std::to_string(scale), "--phosphor=amber",
                               "--snapshot=shown.png", "--picture=shared.png", "yagi3_20m_fs"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string snapshot = readFileBytes(dir.file("shown.png"));
    PageBytes page{};
    ASSERT_TRUE(decodePagePng(std::vector<unsigned char>(snapshot.begin(), snapshot.end()), page));
    RgbPicture picture;
    ASSERT_TRUE(decodePicture(readFileBytes(dir.file("shared.png")), picture));
    EXPECT_EQ(picture.width, 720 * scale);
    EXPECT_EQ(picture.height, 522 * scale);
    EXPECT_EQ(mismatches(picture, page, scale, phosphorColour(Phosphor::amber)), 0);
  }
}

// The polar grid's outer ring, measured in the default picture: as wide as it is high, within 3 %. (In the raw page
// it is 1.53 times as wide as high.) The ring's extremes are the ends of the horizontal and vertical spokes through
// the centre, which are the longest runs of lit pixels in a row and in a column.
TEST_F(PictureRun, ThePolarOuterRingIsRound) {
  const ChildResult r = run({"--keys=", "--picture=polar.png", "yagi3_20m_fs"});
  ASSERT_EQ(r.status, 0) << r.err;
  RgbPicture picture;
  ASSERT_TRUE(decodePicture(readFileBytes(dir.file("polar.png")), picture));
  ASSERT_EQ(picture.width, 1440);
  ASSERT_EQ(picture.height, 1044);

  // The centre: the row and the column with the most lit pixels (the dotted spokes through it).
  auto busiest = [&](int count, int across, bool rows) {
    int best = 0, bestLit = -1;
    for (int i = 0; i < count; ++i) {
      int lit = 0;
      for (int j = 0; j < across; ++j) lit += rows ? picture.lit(j, i) : picture.lit(i, j);
      if (lit > bestLit) bestLit = lit, best = i;
    }
    return best;
  };
  const int centreY = busiest(picture.height, picture.width, true);
  const int centreX = busiest(picture.width, picture.height, false);
  int left = centreX, right = centreX, top = centreY, bottom = centreY;
  for (int x = 0; x < picture.width; ++x) {
    if (picture.lit(x, centreY)) left = std::min(left, x), right = std::max(right, x);
  }
  for (int y = 0; y < picture.height; ++y) {
    if (picture.lit(centreX, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  }
  const double width = right - left + 1, height = bottom - top + 1;
  EXPECT_GT(width, 700);
  EXPECT_NEAR(width / height, 1.0, 0.03) << width << " x " << height << " around " << centreX << "," << centreY;
}

}  // namespace
}  // namespace lobeview
