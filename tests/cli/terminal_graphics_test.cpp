// What the terminal driver makes of the terminal's answers, and the scale it draws at.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "cli/child_process.h"
#include "pldriver/terminal_graphics_driver.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

// A case pairs the raw bytes a terminal sends back with what the parser must make of them. A
// number left at 0 means the terminal gave no usable size.
struct AnswerCase {
  const char* name;
  std::string bytes;
  // complete turns true only with the device attributes reply, CSI ? ... c. Cut off before its c,
  // as in ESC [?63;4, it yields neither complete nor sixel, though the 4 is already there.
  bool kitty, sixel, complete;
  // The size reports put height first: CSI 4;585;780t means width 780 and height 585, and CSI
  // 6;13;6t gives a cell height of 13.
  int width, height, cellHeight;
  // The largest sixel image comes width first, unlike the window size: ?2;0;2048;1536S is 2048 x
  // 1536. A nonzero status after the 2, as in ?2;3;0S, leaves both at 0.
  int sixelMaxWidth = 0, sixelMaxHeight = 0;
};

TEST(TerminalAnswers, KittySixelSizesAndTheEndOfTheAnswers) {
  // Only a whole parameter 4 in the attributes reply means sixel. Numbers that fit an int are
  // clamped, while 99999999999 does not fit and counts as no size.
  const AnswerCase cases[] = {
      {"xterm -ti vt340", "\x1b[4;585;780t\x1b[6;13;6t\x1b[?63;1;2;4;6;9;15;16;22;28;29c", false, true, true, 780, 585,
       13},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[4;600;800t\x1b[6;20;10t\x1b[?62;c", true, false, true, 800, 600, 20},
      {"kitty refusing the image", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c", false, false, true, 0, 0, 0},
      {"a terminal without pictures", "\x1b[?1;2c", false, false, true, 0, 0, 0},
      {"the attributes not yet in", "\x1b[4;585;780t\x1b[?63;4", false, false, false, 780, 585, 0},
      {"keys typed ahead around the answers", "p\x1b[A\x1b[?64;4c q", false, true, true, 0, 0, 0},
      {"a 4 among the size numbers is not sixel", "\x1b[4;600;800t\x1b[?62;22c", false, false, true, 800, 600, 0},
      {"the largest sixel image", "\x1b[?2;0;2048;1536S\x1b[?62;4c", false, true, true, 0, 0, 0, 2048, 1536},
      {"a refused question about it", "\x1b[?2;3;0S\x1b[?62;4c", false, true, true, 0, 0, 0, 0, 0},
      {"sizes of INT_MAX are held to an 8K screen and a 512 pixel cell",
       "\x1b[4;2147483647;2147483647t\x1b[6;2147483647;9t\x1b[?2;0;2147483647;2147483647S\x1b[?62;4c", false, true,
       true, 8192, 8192, 512, 8192, 8192},
      {"sizes beyond int are no sizes", "\x1b[4;99999999999;99999999999t\x1b[?62;4c", false, true, true, 0, 0, 0},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalAnswers answers = parseTerminalAnswers(c.bytes);
    EXPECT_EQ(answers.kittyGraphics, c.kitty);
    EXPECT_EQ(answers.sixel, c.sixel);
    EXPECT_EQ(answers.complete, c.complete);
    EXPECT_EQ(answers.pixelWidth, c.width);
    EXPECT_EQ(answers.pixelHeight, c.height);
    EXPECT_EQ(answers.cellHeight, c.cellHeight);
    EXPECT_EQ(answers.sixelMaxWidth, c.sixelMaxWidth);
    EXPECT_EQ(answers.sixelMaxHeight, c.sixelMaxHeight);
  }
}

// Scale N is 720N x 522N. Sixel gives up one cell row: height 1060 with 16 pixel cells leaves
// 1044, just enough for scale 2, and one pixel less drops to scale 1. Kitty may use the full
// height.
TEST(TerminalPictureSize, TheLargestWholeScaleThatFitsElseThePictureFittedSmaller) {
  struct Case {
    const char* name;
    TerminalPictures pictures;
    int width, height, cellHeight;
    PictureSize size;
    int sixelMaxWidth = 0, sixelMaxHeight = 0;
    // With a row count, the height is also bounded by whole cells, which leaves out the border.
    // For the default xterm, 23 rows of 13 pixels give 299, and 299 x 720 / 522 gives width 412.
    // At INT_MAX rows the pixel height must decide instead.
    int rows = 0;
  };
  // Limits act on the whole scale: scale 3 is 2160 wide, so a 2000 pixel sixel limit or a 2159
  // pixel window stays at 2. At INT_MAX the 8192 cap gives 11, since 12 would need 8640.
  const Case cases[] = {
      {"unknown size", TerminalPictures::sixel, 0, 0, 0, {720, 522}},
      {"too small: fitted, area-averaged", TerminalPictures::sixel, 640, 480, 16, {640, 464}},
      {"a default xterm, its border counted", TerminalPictures::sixel, 484, 316, 13, {412, 299}, 0, 0, 24},
      {"sixel keeps a row free below", TerminalPictures::sixel, 1440, 1044 + 15, 16, {720, 522}, 4096, 4096},
      {"sixel at 2", TerminalPictures::sixel, 1440, 1044 + 16, 16, {1440, 1044}, 4096, 4096},
      {"sixel no larger than the terminal's largest image",
       TerminalPictures::sixel,
       3000,
       3000,
       16,
       {1440, 1044},
       2000,
       1600},
      {"sixel no larger than 1000 x 1000 when the terminal does not say",
       TerminalPictures::sixel,
       3000,
       3000,
       16,
       {720, 522}},
      {"kitty keeps no row", TerminalPictures::kitty, 1440, 1044, 16, {1440, 1044}},
      {"width decides", TerminalPictures::kitty, 2159, 3000, 16, {1440, 1044}},
      {"a large screen", TerminalPictures::kitty, 3840, 2160, 20, {2880, 2088}},
      {"kitty in a small window", TerminalPictures::kitty, 600, 400, 20, {552, 400}},
      {"kitty at INT_MAX: an 8K screen's scale", TerminalPictures::kitty, INT_MAX, INT_MAX, 0, {7920, 5742}},
      {"sixel at INT_MAX", TerminalPictures::sixel, INT_MAX, INT_MAX, 16, {7920, 5742}, INT_MAX, INT_MAX},
      {"a negative cell", TerminalPictures::sixel, 1440, 1060, INT_MIN, {1440, 1044}, 4096, 4096},
      {"rows at INT_MAX", TerminalPictures::sixel, 1440, 1060, 16, {1440, 1044}, 4096, 4096, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalGraphics graphics;
    graphics.pictures = c.pictures;
    graphics.pixelWidth = c.width;
    graphics.pixelHeight = c.height;
    graphics.cellHeight = c.cellHeight;
    graphics.rows = c.rows;
    graphics.sixelMaxWidth = c.sixelMaxWidth;
    graphics.sixelMaxHeight = c.sixelMaxHeight;
    const PictureSize size = terminalPictureSize(graphics);
    EXPECT_EQ(size, c.size) << size.width << " x " << size.height;
  }
}

TEST(TerminalDriverChoice, AskedForWithoutATerminalItSaysSoAndEndsWithStatus1) {
  testing::ChildSpec launch;
  launch.argv = {LOBEVIEW_BINARY, "--driver=terminal", "examples/yagi3_20m_fs.plt"};
  // The plot file's path is relative, so the child has to start in the source directory.
  launch.workingDirectory = LOBEVIEW_SOURCE_DIR;
  const testing::ChildResult run = testing::runChild(launch);
  EXPECT_EQ(run.status, 1);
  // Standard output is captured here, so no terminal query or picture bytes may reach it before
  // the refusal.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "lobeview: --driver=terminal needs a terminal on standard input and output\n");
}

}  // namespace
}  // namespace lobeview
