// The terminal pictures decoded by other programs' decoders: the sixel image by libsixel's sixel2png, the PNG that
// kitty's commands carry by libpng, after the commands are taken apart and their base64 decoded here. Every example
// page in every view comes back as the page with its rows repeated to the 4:3 shape, pixel for pixel, in every
// phosphor.
#include "pldriver/terminal_picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/child_process.h"
#include "cli/x_session.h"
#include "control/composition.h"
#include "control/viewer.h"
#include "display/display_surface.h"
#include "draw/plot_frame.h"
#include "plotfile/loader.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::decodeRgb;
using testing::RgbImage;
using testing::ScratchDirectory;

// How many pixels of the image differ from the page at this scale: page pixel (x / N, 2 y / 3 N) in the lit colour or
// black. -1 when the image has the wrong size.
long mismatchedPixels(const RgbImage& image, const PageBytes& page, int scale, Rgb lit) {
  if (image.width != 720 * scale || image.height != 522 * scale) return -1;
  long wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    const int py = 2 * y / (3 * scale);
    for (int x = 0; x < image.width; ++x) {
      const int px = x / scale;
      const bool on = (page[(py % 4) * 8192 + (py / 4) * 90 + px / 8] >> (7 - px % 8)) & 1;
      const unsigned char* rgb = &image.rgb[(std::size_t(y) * image.width + x) * 3];
      const bool match = on ? rgb[0] == lit.r && rgb[1] == lit.g && rgb[2] == lit.b : !rgb[0] && !rgb[1] && !rgb[2];
      wrong += !match;
    }
  }
  return wrong;
}

std::string decodeBase64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    const int v = value(c);
    if (v < 0) continue;
    bits = bits << 6 | unsigned(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

// Takes kitty's commands apart: the keys of the first, the payload of all. False when they are not well formed
// (every command APC G keys ; payload ST, m=1 on all but the last).
bool kittyPayload(const std::string& commands, std::string& firstKeys, std::string& payload) {
  std::size_t at = 0;
  bool more = true;
  bool first = true;
  while (at < commands.size()) {
    if (!more || commands.compare(at, 3, "\x1b_G") != 0) return false;
    const std::size_t end = commands.find("\x1b\\", at);
    const std::size_t semicolon = commands.find(';', at);
    if (end == std::string::npos || semicolon == std::string::npos || semicolon > end) return false;
    const std::string keys = commands.substr(at + 3, semicolon - at - 3);
    if (first) firstKeys = keys;
    first = false;
    more = keys.find("m=1") != std::string::npos;
    payload += decodeBase64(std::string_view(commands).substr(semicolon + 1, end - semicolon - 1));
    at = end + 2;
  }
  return !more && !first;
}

struct View {
  const char* name;
  bool polar, logScale, elevation;
};
constexpr View kViews[] = {
    {"polar_log_azimuth", true, true, false},    {"polar_linear_azimuth", true, false, false},
    {"polar_log_elevation", true, true, true},   {"polar_linear_elevation", true, false, true},
    {"rectangular_azimuth", false, true, false}, {"rectangular_elevation", false, true, true},
};
constexpr const char* kExamples[] = {"dipole_20m_fs", "gp_40m_gnd", "invv_40m_gnd", "yagi2_10m_fs_az", "yagi3_20m_fs"};
constexpr Phosphor kPhosphors[] = {Phosphor::white, Phosphor::green, Phosphor::amber};

// The example's page in this view, composed as the golden pages are.
PageBytes examplePage(const char* example, const View& view) {
  testing::StringConsole console;
  testing::NullDriver driver;
  Viewer v(console);
  v.surface.attachDriver(&driver);
  v.surface.enterGraphicsMode(0, 0);
  std::ifstream in(testing::sourcePath(std::string("examples/") + example + ".plt"), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  parsePlotFile(text.str(), v.first);
  v.view.polarPlot = view.polar ? kTrue : kFalse;
  v.view.logScale = view.logScale ? kTrue : kFalse;
  v.view.elevationView = view.elevation ? kTrue : kFalse;
  v.view.cutoffDb = -50.0f;
  selectFrame(v.plotter, v.view);
  composePlot(v);
  return v.surface.page(0);
}

// The colour a sixel image can state: each channel to the nearest percent.
Rgb sixelColour(Phosphor phosphor) {
  const Rgb c = phosphorColour(phosphor);
  auto nearest = [](std::uint8_t channel) {
    const int percent = (channel * 100 + 127) / 255;
    return static_cast<std::uint8_t>((percent * 255 + 50) / 100);
  };
  return {nearest(c.r), nearest(c.g), nearest(c.b)};
}

long sixelMismatch(const ScratchDirectory& scratch, const PageBytes& page, int scale, Phosphor phosphor) {
  const std::string sixel = encodeSixelPicture(page, scale, phosphor);
  testing::writeFile(scratch.file("page.six"), sixel);
  testing::ChildSpec decode;
  decode.argv = {"/usr/bin/sixel2png", "-i", scratch.file("page.six"), "-o", scratch.file("page.png")};
  const testing::ChildResult run = testing::runChild(decode);
  EXPECT_EQ(run.status, 0) << run.err;
  RgbImage image;
  if (!decodeRgb(testing::readFileBytes(scratch.file("page.png")), image)) return -2;
  return mismatchedPixels(image, page, scale, sixelColour(phosphor));
}

long kittyMismatch(const PageBytes& page, int scale, Phosphor phosphor) {
  std::string keys, png;
  if (!kittyPayload(encodeKittyPicture(page, scale, phosphor, 7), keys, png)) return -3;
  EXPECT_EQ(keys.substr(0, keys.size() - 3), "a=T,f=100,i=7,q=2,C=1,")
      << "transmit and place a PNG, quietly, cursor kept";
  RgbImage image;
  if (!decodeRgb(png, image)) return -2;
  return mismatchedPixels(image, page, scale, phosphorColour(phosphor));
}

class TerminalPictureTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (access("/usr/bin/sixel2png", X_OK) != 0) GTEST_SKIP() << "sixel2png (libsixel-bin) is not installed";
  }
};

TEST_P(TerminalPictureTest, EveryViewDecodesBackToThePageWithRowsRepeatedInEveryPhosphor) {
  ScratchDirectory scratch;
  for (const View& view : kViews) {
    const PageBytes page = examplePage(GetParam(), view);
    for (const Phosphor phosphor : kPhosphors) {
      SCOPED_TRACE(std::string(view.name) + " phosphor " + std::to_string(int(phosphor)));
      EXPECT_EQ(sixelMismatch(scratch, page, 1, phosphor), 0) << "sixel pixels that differ (-1: wrong size)";
      EXPECT_EQ(kittyMismatch(page, 1, phosphor), 0) << "kitty pixels that differ (-1: wrong size)";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, TerminalPictureTest, ::testing::ValuesIn(kExamples));

// Larger scales repeat columns too, and an odd scale's rows are not a whole 1.5 each. A lopsided pattern (a lit
// first column and top row, lit pixels at the far corner, alternating rows) shows a lost or doubled row or column.
TEST(TerminalPicture, LargerScalesRepeatColumnsAndRows) {
  if (access("/usr/bin/sixel2png", X_OK) != 0) GTEST_SKIP() << "sixel2png (libsixel-bin) is not installed";
  PageBytes page{};
  auto light = [&](int x, int y) { page[(y % 4) * 8192 + (y / 4) * 90 + x / 8] |= std::uint8_t(0x80 >> (x % 8)); };
  for (int y = 0; y < 348; ++y) light(0, y);
  for (int x = 0; x < 720; ++x) light(x, 0);
  for (int y = 5; y < 348; y += 2)
    for (int x = 100 + y % 7; x < 300; x += 3) light(x, y);
  light(719, 347);
  ScratchDirectory scratch;
  for (const int scale : {2, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    EXPECT_EQ(sixelMismatch(scratch, page, scale, Phosphor::green), 0);
    EXPECT_EQ(kittyMismatch(page, scale, Phosphor::amber), 0);
  }
}

TEST(TerminalPicture, TmuxPassthroughDoublesEveryEscAndEndsTheWrapper) {
  EXPECT_EQ(wrapForTmux("\x1bPq#1~\x1b\\"), "\x1bPtmux;\x1b\x1bPq#1~\x1b\x1b\\\x1b\\");
}

TEST(TerminalPicture, AnEmptyPageIsAFewHundredBytesAndEveryPixelIsStillPainted) {
  const PageBytes dark{};
  const std::string sixel = encodeSixelPicture(dark, 1, Phosphor::white);
  EXPECT_LT(sixel.size(), 1000u);
  // Each band paints all 720 columns dark in one run.
  EXPECT_NE(sixel.find("#0!720~"), std::string::npos);
}

}  // namespace
}  // namespace lobeview
