// Up to eight antennas: + adds one, Space steps through them all, N sets every antenna against the strongest; and
// the second help box beside the old panel, which lists the new keys that apply.
#include <gtest/gtest.h>

#include "control/further_antennas.h"
#include "control/new_keys_box.h"
#include "control/viewer_fixture.h"
#include "display/page_layout.h"

namespace lobeview::testing {
namespace {

const std::string kF1("\0;", 2);

class ManyAntennasTest : public ViewerTest {
 protected:
  // Antennas peaking at the given gains, loaded in turn: the first at start-up, the second by A, the rest by +.
  void startWith(const std::vector<float>& peaks) {
    start(writePlot("antenna0", peaks[0]));
    for (std::size_t i = 1; i < peaks.size(); ++i) {
      script(typed(writePlot("antenna" + std::to_string(i), peaks[i])));
      press(i == 1 ? "A" : "+");
    }
    ASSERT_EQ(v.antennaCount, static_cast<int>(peaks.size()));
  }
  std::string shownTitle() { return v.working.headerLine1; }
};

TEST_F(ManyAntennasTest, PlusAddsAnAntennaOnTheOtherPageAndSpaceStepsThroughAllInTurn) {
  startWith({7.5f, 5.0f, 6.0f});
  EXPECT_EQ(v.further[0].headerLine1, "antenna2");
  EXPECT_EQ(shownAntennaIndex(v), 2);
  EXPECT_EQ(v.view.visiblePage, 0);  // the second was on page 1; the third came on the other page
  EXPECT_EQ(shadowRow(0, 1, 1, 8), "antenna2");
  // First, second, third, first again; the old two come back on their own pages.
  const std::vector<std::pair<int, int>> turns = {{0, 0}, {1, 1}, {2, 0}, {0, 0}, {1, 1}};
  for (const auto& [antenna, page] : turns) {
    press(" ");
    EXPECT_EQ(shownAntennaIndex(v), antenna);
    EXPECT_EQ(v.view.visiblePage, page);
    EXPECT_EQ(v.surface.visiblePage(), page);
    EXPECT_EQ(shadowRow(page, 1, 1, 8), "antenna" + std::to_string(antenna));
  }
  // From the first to the second is the old flip: nothing is drawn.
  press(" ");
  press(" ");
  ASSERT_EQ(shownAntennaIndex(v), 0);
  const int compositions = v.compositionCount;
  press(" ");
  EXPECT_EQ(v.compositionCount, compositions);
}

TEST_F(ManyAntennasTest, PlusStopsAtEightAntennasWithTheHint) {
  startWith({1, 2, 3, 4, 5, 6, 7, 8});
  const int compositions = v.compositionCount;
  press("+");
  EXPECT_EQ(v.antennaCount, 8);
  EXPECT_EQ(v.compositionCount, compositions);
  EXPECT_EQ(shadowRow(v.view.visiblePage, 13, 2, 7), "Help F1");
}

TEST_F(ManyAntennasTest, NSetsEveryAntennaAgainstTheStrongestPeak) {
  startWith({5.0f, 6.0f, 7.5f});
  press("N");
  EXPECT_EQ(azimuthOffsetOf(v, 0), 2.5f);
  EXPECT_EQ(azimuthOffsetOf(v, 1), 1.5f);
  EXPECT_EQ(azimuthOffsetOf(v, 2), 0.0f);
  EXPECT_EQ(v.working.azimuthGain[1], 0.0f);  // the strongest, on display
  press(" ");
  EXPECT_EQ(v.working.azimuthGain[1], -2.5f);  // the first, redrawn since its page was marked
  EXPECT_EQ(v.working.azimuthPeakDb, 5.0f);
  press("N");
  for (int a = 0; a < 3; ++a) EXPECT_EQ(azimuthOffsetOf(v, a), 0.0f);
  EXPECT_EQ(v.working.azimuthGain[1], 0.0f);
}

TEST_F(ManyAntennasTest, TheNewKeysBoxStandsBesideTheOldPanelAndChangesNothingElse) {
  start(writePlot("antenna0", 7.5f));
  const PageBytes before = v.surface.page(0);
  press(kF1);
  EXPECT_EQ(shadowRow(0, 2, 23, 28), "\xDA" + std::string(26, '\xC4') + "\xBF");
  // One antenna: O, +, the cursor keys; not D (nothing to take a difference to), not End (no cursor shown).
  EXPECT_EQ(shadowRow(0, 3, 23, 28), "\xB3    O     Overlay all     \xB3");
  EXPECT_EQ(shadowRow(0, 4, 23, 28), "\xB3    +     Add antenna     \xB3");
  EXPECT_EQ(shadowRow(0, 5, 23, 28), "\xB3   \x1B \x1A    Bearing cursor  \xB3");
  EXPECT_EQ(shadowRow(0, 6, 23, 28), "\xB3  <Home>  Cursor forward  \xB3");
  EXPECT_EQ(shadowRow(0, 7, 23, 28), "\xC0" + std::string(26, '\xC4') + "\xD9");
  // The old panel is drawn as ever in columns 51 to 78.
  EXPECT_EQ(shadowRow(0, 3, 51, 28), "\xB3 <Enter>  Switch az/el    \xB3");
  // Pixels change only in the cells of the two boxes: rows 2 to 9, columns 23 to 78.
  const PageBytes& after = v.surface.page(0);
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) {
      const int row = y / kCellHeight + 1, column = x / kCellWidth + 1;
      if (row >= 2 && row <= 9 && column >= 23 && column <= 78) continue;
      const unsigned bit = 0x80u >> (x % 8);
      ASSERT_EQ(pageRow(before, y)[x / 8] & bit, pageRow(after, y)[x / 8] & bit) << "pixel " << x << "," << y;
    }
  }
}

TEST_F(ManyAntennasTest, TheNewKeysBoxListsOnlyTheKeysThatApply) {
  startWith({1, 2, 3, 4, 5, 6, 7, 8});
  press(kF1);
  const int page = v.view.visiblePage;
  for (int row = 2; row <= 12; ++row) {
    EXPECT_EQ(shadowRow(page, row, 23, 28).find("Add antenna"), std::string::npos) << "row " << row;
  }
}

// The keys a front end takes for itself are listed where it takes them: Ctrl+S in the window and the web page, F11
// in the window; a headless run lists neither.
TEST_F(ManyAntennasTest, TheNewKeysBoxListsTheFrontEndsOwnKeys) {
  for (const bool window : {false, true}) {
    v.savePictureKey = v.fullScreenKey = window;
    start(writePlot(window ? "antenna1" : "antenna0", 7.5f));
    press(kF1);
    const int page = v.view.visiblePage;
    int at = 0;
    for (int row = 2; row <= 14 && at == 0; ++row)
      if (shadowRow(page, row, 23, 28) == "\xB3  Ctrl+S  Save picture    \xB3") at = row;
    if (!window) {
      EXPECT_EQ(at, 0) << "a run without a window lists Ctrl+S";
      continue;
    }
    ASSERT_NE(at, 0) << "no Ctrl+S row";
    EXPECT_EQ(shadowRow(page, at + 1, 23, 28), "\xB3   F11    Full screen     \xB3");
    EXPECT_EQ(shadowRow(page, at + 2, 23, 28), "\xC0" + std::string(26, '\xC4') + "\xD9");
  }
}

TEST(NewKeyLine, CentresTheKeyAsTheOldPanelDoesAndCutsLongTexts) {
  EXPECT_EQ(newKeyLine({"P", "Polar/rect plot", nullptr}), "\xB3    P     Polar/rect plot \xB3");
  EXPECT_EQ(newKeyLine({"<Enter>", "Switch az/el", nullptr}), "\xB3 <Enter>  Switch az/el    \xB3");
  EXPECT_EQ(newKeyLine({"<Esc>", "Exit plot", nullptr}), "\xB3  <Esc>   Exit plot       \xB3");
  EXPECT_EQ(newKeyLine({"PgUp/PgDn", "A text too long to fit", nullptr}), "\xB3PgUp/PgDn A text too long \xB3");
  // Every row of the table fits its fields.
  for (const NewKeyRow& row : newKeyRows()) {
    EXPECT_LE(std::string(row.key).size(), 10u) << row.key;
    EXPECT_LE(std::string(row.text).size(), 16u) << row.key;
  }
}

}  // namespace
}  // namespace lobeview::testing
