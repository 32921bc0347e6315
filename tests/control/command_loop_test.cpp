// The command loop's keys, the hint, the help panel and the cutoff prompt.
#include "control/command_loop.h"

#include <gtest/gtest.h>

#include "control/startup.h"
#include "control/viewer_fixture.h"

namespace lobeview::testing {
namespace {

// The length is passed because the first byte is NUL: built from the bare literal, the string
// would end there and be empty.
const std::string kF1("\0;", 2);
const std::string kF2("\0<", 2);
const std::string kUp("\0H", 2);

class CommandLoopTest : public ViewerTest {};

// Both cases of a letter must flip the setting: p leaves the polar plot for the rectangular frame,
// whose left edge is 58, and P returns to polar at 103.
TEST_F(CommandLoopTest, LettersActInEitherCase) {
  start(writePlot("yagi", 7.5f));
  press("p");
  EXPECT_EQ(v.view.polarPlot, kFalse);
  EXPECT_EQ(v.plotter.frame.left, 58);  // the rectangular frame
  press("P");
  EXPECT_EQ(v.view.polarPlot, kTrue);
  EXPECT_EQ(v.plotter.frame.left, 103);
  press("l");
  EXPECT_EQ(v.view.logScale, kFalse);
  press("L");
  EXPECT_EQ(v.view.logScale, kTrue);
  press("\r");
  EXPECT_EQ(v.view.elevationView, kTrue);
}

// A key that means nothing in the given plot; `rectangular` makes the test press P first to leave
// the polar plot.
struct HintCase {
  const char* name;
  bool rectangular;
  std::string key;
};

class HintTest : public CommandLoopTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(HintTest, KeyWithoutMeaningPrintsTheHintAndChangesNothing) {
  const HintCase& c = GetParam();
  start(writePlot("yagi", 7.5f));
  if (c.rectangular) press("P");
  const ViewState before = v.view;
  // Taken after the optional P, so that switch does not count; equality below shows the hint is
  // printed without composing the page again.
  const int compositions = v.compositionCount;
  press(c.key);
  EXPECT_EQ(v.compositionCount, compositions);
  EXPECT_EQ(v.view.polarPlot, before.polarPlot);
  EXPECT_EQ(v.view.logScale, before.logScale);
  EXPECT_EQ(v.view.cutoffDb, before.cutoffDb);
  EXPECT_EQ(v.view.relativeGain, before.relativeGain);
  EXPECT_EQ(v.view.firstPageStale, kFalse);
  if (c.rectangular)
    EXPECT_EQ(shadowRow(0, 19, 12, 7), "Help F1");
  else
    EXPECT_EQ(shadowRow(0, 13, 2, 7), "Help F1");
}

// L is idle in the rectangular plot, Y in the polar one and N while one antenna is loaded. The
// lone zero is built by count, since a "\0" literal would give an empty string.
INSTANTIATE_TEST_SUITE_P(Keys, HintTest,
                         ::testing::Values(HintCase{"LInRectangular", true, "L"}, HintCase{"YInPolar", false, "y"},
                                           HintCase{"NWithoutSecondAntenna", false, "N"},
                                           HintCase{"OtherFunctionKey", false, kF2}, HintCase{"CursorKey", true, kUp},
                                           HintCase{"OtherLetter", false, "x"},
                                           HintCase{"ControlCharacter", false, "\t"},
                                           HintCase{"ZeroAlone", false, std::string(1, '\0')}),
                         CaseName());

// Rows 2 to 9 make the eight lines: two borders of 1 + 26 + 1 = 28 characters around six entries.
// Blank row 10 shows the panel ends there.
TEST_F(CommandLoopTest, HelpPanelWithOneAntennaHasEightLines) {
  start(writePlot("yagi", 7.5f));
  press(kF1);
  EXPECT_EQ(v.view.firstPageStale, kTrue);
  EXPECT_EQ(v.view.secondPageStale, kFalse);
  EXPECT_EQ(shadowRow(0, 2, 51, 28), "\xDA" + std::string(26, '\xC4') + "\xBF");
  EXPECT_EQ(shadowRow(0, 3, 51, 28), "\xB3 <Enter>  Switch az/el    \xB3");
  EXPECT_EQ(shadowRow(0, 4, 51, 28), "\xB3    P     Polar/rect plot \xB3");
  EXPECT_EQ(shadowRow(0, 5, 51, 28), "\xB3    L     Log/linear dB   \xB3");
  EXPECT_EQ(shadowRow(0, 6, 51, 28), "\xB3    A     Another antenna \xB3");
  EXPECT_EQ(shadowRow(0, 7, 51, 28), "\xB3 <Space>  Switch antennas \xB3");
  EXPECT_EQ(shadowRow(0, 8, 51, 28), "\xB3  <Esc>   Exit plot       \xB3");
  EXPECT_EQ(shadowRow(0, 9, 51, 28), "\xC0" + std::string(26, '\xC4') + "\xD9");
  EXPECT_EQ(shadowRow(0, 10, 51, 28), std::string(28, ' '));
  // Pressed again, the panel is drawn again at the same place: it is not a toggle.
  const PageBytes page = v.surface.page(0);
  press(kF1);
  EXPECT_EQ(v.surface.page(0), page);
}

// In the rectangular plot Y stands where L stood, and the second antenna adds N, which moves the
// bottom border from row 9 to row 10.
TEST_F(CommandLoopTest, HelpPanelWithTwoAntennasHasNineLinesAndTheCutoffLineWhenRectangular) {
  start(writePlot("yagi", 7.5f));
  // The file name is queued before A is pressed, because the prompt reads it within that same
  // press.
  script(typed(writePlot("dipole", 2.1f)));
  press("A");
  press("P");
  press(kF1);
  const int page = v.view.visiblePage;
  EXPECT_EQ(shadowRow(page, 5, 51, 28), "\xB3    Y     Y-axis cutoff   \xB3");
  EXPECT_EQ(shadowRow(page, 6, 51, 28), "\xB3    N     Normalize gain  \xB3");
  EXPECT_EQ(shadowRow(page, 7, 51, 28), "\xB3    A     Another antenna \xB3");
  EXPECT_EQ(shadowRow(page, 10, 51, 28), "\xC0" + std::string(26, '\xC4') + "\xD9");
}

TEST_F(CommandLoopTest, F1ThenSpaceThenSpaceRedrawsOnlyTheStalePage) {
  start(writePlot("yagi", 7.5f));
  script(typed(writePlot("dipole", 2.1f)));
  press("A");
  press(" ");  // the first antenna is shown
  ASSERT_EQ(v.view.visiblePage, 0);
  press(kF1);
  // Counted after F1 has drawn its panel, so the first flip must add 0 and the flip back to the
  // stale page exactly 1.
  const int compositions = v.compositionCount;
  press(" ");
  EXPECT_EQ(v.view.visiblePage, 1);
  EXPECT_EQ(v.compositionCount, compositions);  // a flip draws nothing
  press(" ");
  EXPECT_EQ(v.view.visiblePage, 0);
  EXPECT_EQ(v.compositionCount, compositions + 1);  // the stale page is composed anew
  EXPECT_EQ(v.view.firstPageStale, kFalse);
  EXPECT_EQ(shadowRow(0, 2, 51, 28), std::string(28, ' '));  // the panel is gone
}

struct CutoffCase {
  const char* name;
  std::string answer;
  float cutoffDb;
};

class CutoffTest : public CommandLoopTest, public ::testing::WithParamInterface<CutoffCase> {};

// The sign of the answer does not matter: 30 and -30 both give -30. Empty, 0 and -0 keep the
// starting -50, yet still cost one composition. The frame's world height is the cutoff's
// magnitude.
TEST_P(CutoffTest, AnswerSetsMinusItsMagnitudeOrKeepsTheCutoffAndRedrawsAllTheSame) {
  const CutoffCase& c = GetParam();
  start(writePlot("yagi", 7.5f));
  press("P");
  script(typed(c.answer));
  const int compositions = v.compositionCount;
  press("Y");
  EXPECT_EQ(v.view.cutoffDb, c.cutoffDb);
  EXPECT_EQ(v.plotter.frame.worldHeight, -c.cutoffDb);
  EXPECT_EQ(v.compositionCount, compositions + 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, CutoffTest,
                         ::testing::Values(CutoffCase{"Positive", "30", -30.0f}, CutoffCase{"Negative", "-30", -30.0f},
                                           CutoffCase{"Twenty", "-20", -20.0f}, CutoffCase{"Zero", "0", -50.0f},
                                           CutoffCase{"MinusZero", "-0", -50.0f}, CutoffCase{"Empty", "", -50.0f},
                                           CutoffCase{"Exponent", "2.5E1", -25.0f},
                                           CutoffCase{"Largest", "200", -200.0f}, CutoffCase{"Smallest", "0.1", -0.1f}),
                         CaseName());

// The prompt's text on the shown page at the moment the key script runs out inside it.
class CutoffPromptTest : public CommandLoopTest {
 protected:
  // Screen row r is kept at index r - 1, so rows[6] is row 7.
  std::vector<std::string> rows;
  // A refused answer brings the prompt back for more keys, and the script has none left: the end
  // action copies the screen and the press ends in InputClosed. An accepted answer would let press
  // return, so EXPECT_THROW also proves the refusal.
  void answerAndCapture(const std::string& answer) {
    start(writePlot("yagi", 7.5f));
    press("P");
    script(typed(answer));
    scripted.setScriptEndAction([this] {
      for (int r = 1; r <= 25; ++r) rows.push_back(shadowRow(v.view.visiblePage, r));
    });
    EXPECT_THROW(press("Y"), InputClosed);
    ASSERT_EQ(rows.size(), 25u);
  }
};

TEST_F(CutoffPromptTest, PromptShowsTheCutoffInItsField) {
  answerAndCapture("abc");
  EXPECT_EQ(rows[6], std::string(9, ' ') + "Enter Y-axis gain cutoff [now -50 dB]: abc" + std::string(29, ' '));
  EXPECT_EQ(rows[7].substr(0, 16), "Redo from start ");
  EXPECT_EQ(rows[0], std::string(80, ' '));  // the page was cleared for the prompt
}

class RefusedCutoffTest : public CutoffPromptTest, public ::testing::WithParamInterface<const char*> {};

// 250 and -200.5 lie above the accepted 200, and 0.05 below the accepted 0.1. 1e40 overflows a
// float and 1e-45 is near its smallest denormal, so extremes of the type are refused too.
TEST_P(RefusedCutoffTest, MagnitudeOutsideTheBoundsIsAskedAgain) {
  answerAndCapture(GetParam());
  EXPECT_EQ(rows[7].substr(0, 16), "Redo from start ");
  EXPECT_EQ(v.view.cutoffDb, -50.0f);
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedCutoffTest, ::testing::Values("250", "-200.5", "1e40", "1e-45", "0.05"));

// dispatchKey is called directly because its result matters here: a value ends the run and is its
// exit status.
TEST_F(CommandLoopTest, EscEndsTheRunWithTheBanner) {
  start(writePlot("yagi", 7.5f));
  EXPECT_EQ(dispatchKey(v, "\x1b"), std::optional<int>(0)) << "Esc must end the run";
  EXPECT_FALSE(v.surface.inGraphicsMode());
  EXPECT_NE(console.output.find("<clear>" + v.banner + "\n"), std::string::npos);
}

// A opens the file name prompt, d and i go into it, then the keys run out. runViewer must turn
// that into status 0 and leave graphics mode, whereas press in the cutoff tests lets InputClosed
// through.
TEST_F(CommandLoopTest, ClosingTheWindowAtTheComparisonPromptEndsTheRunNormally) {
  const std::string first = writePlot("yagi", 7.5f);
  scripted.setKeys({"A", "d", "i"});  // the window closes while the file name is being typed
  EXPECT_EQ(runViewer(v, first), 0);
  EXPECT_FALSE(v.surface.inGraphicsMode());
}

}  // namespace
}  // namespace lobeview::testing
