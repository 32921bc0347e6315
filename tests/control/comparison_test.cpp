// Loading a second antenna, flipping between the two, and relative gain.
#include "control/comparison.h"

#include <gtest/gtest.h>

#include "control/command_loop.h"
#include "control/startup.h"
#include "control/viewer_fixture.h"

namespace lobeview::testing {
namespace {

class ComparisonTest : public ViewerTest {
 protected:
  // First antenna peaking at 7.5 dBi, second at 5.0 dBi, the second on display.
  void startPair(float firstPeak = 7.5f, float secondPeak = 5.0f) {
    start(writePlot("first", firstPeak));
    script(typed(writePlot("second", secondPeak)));
    press("A");
    ASSERT_EQ(v.view.visiblePage, 1);
    ASSERT_EQ(v.view.showingSecond, kTrue);
  }
  // The gain at 0 degrees of the last composition, relative to the antenna's own peak.
  float composedForwardGain() const { return v.working.azimuthGain[1]; }
};

TEST_F(ComparisonTest, SecondAntennaIsDrawnOnPageOneAndSpaceFlipsWithoutDrawing) {
  startPair();
  EXPECT_EQ(v.view.comparisonLoaded, kTrue);
  EXPECT_EQ(v.surface.visiblePage(), 1);
  EXPECT_EQ(v.second.azimuthPeakDb, 5.0f);
  EXPECT_EQ(v.first.azimuthPeakDb, 7.5f);
  const int compositions = v.compositionCount;
  press(" ");
  EXPECT_EQ(v.view.visiblePage, 0);
  EXPECT_EQ(v.view.showingSecond, kFalse);
  EXPECT_EQ(v.surface.visiblePage(), 0);
  press(" ");
  EXPECT_EQ(v.view.visiblePage, 1);
  EXPECT_EQ(v.compositionCount, compositions);
}

TEST_F(ComparisonTest, SpaceWithOneAntennaAsksForASecondLikeA) {
  start(writePlot("first", 7.5f));
  script(typed(writePlot("second", 5.0f)));
  press(" ");
  EXPECT_EQ(v.view.comparisonLoaded, kTrue);
  EXPECT_EQ(v.view.visiblePage, 1);
  EXPECT_EQ(v.second.headerLine1, "second");
}

TEST_F(ComparisonTest, ComparisonPromptStandsOnTheClearedOtherPage) {
  start(writePlot("first", 7.5f));
  std::vector<std::string> page1;
  scripted.setKeys({});
  scripted.setScriptEndAction([&] {
    for (int r = 1; r <= 25; ++r) page1.push_back(shadowRow(1, r));
  });
  EXPECT_THROW(press("A"), InputClosed);
  ASSERT_EQ(page1.size(), 25u);
  EXPECT_EQ(page1[3], std::string(80, ' '));
  EXPECT_EQ(page1[4].substr(0, 16), "Comparison plot ");
  EXPECT_EQ(page1[5], std::string(80, ' '));  // the chooser's empty line
  EXPECT_EQ(page1[6].substr(0, 53), "Enter plot filename [or <Enter> to list plot files]: ");
  EXPECT_EQ(v.surface.visiblePage(), 1);
}

TEST_F(ComparisonTest, EscAtTheComparisonPromptWithOneAntennaReturnsToThePlot) {
  start(writePlot("first", 7.5f));
  const ViewState before = v.view;
  const PageBytes shown = v.surface.page(0);
  script({"x", "y", "\x1b"});
  press("A");
  EXPECT_EQ(v.view.comparisonLoaded, kFalse);
  EXPECT_EQ(v.view.showingSecond, kFalse);
  EXPECT_EQ(v.view.visiblePage, before.visiblePage);
  EXPECT_EQ(v.surface.visiblePage(), 0);
  EXPECT_EQ(v.surface.activePage(), 0);
  EXPECT_EQ(v.surface.page(0), shown);
  // The prompt can be asked for again and answered.
  script(typed(writePlot("second", 5.0f)));
  press(" ");
  EXPECT_EQ(v.view.comparisonLoaded, kTrue);
  EXPECT_EQ(v.second.headerLine1, "second");
  EXPECT_EQ(v.surface.visiblePage(), 1);
}

// Esc with two antennas, whichever is shown: both antennas, the view and both pages are as they were, and Space is
// still a flip.
TEST_F(ComparisonTest, EscAtTheComparisonPromptWithTwoAntennasKeepsBothAndTheView) {
  for (const bool secondShown : {true, false}) {
    SCOPED_TRACE(secondShown ? "second shown" : "first shown");
    startPair();
    press("P");
    if (!secondShown) press(" ");
    const ViewState before = v.view;
    const PageBytes page0 = v.surface.page(0), page1 = v.surface.page(1);
    const TextShadow shadow0 = v.surface.textShadow(0), shadow1 = v.surface.textShadow(1);
    const std::string first = v.first.headerLine1, second = v.second.headerLine1;
    script({"n", "o", "\x1b"});
    press("A");
    EXPECT_EQ(v.view.showingSecond, before.showingSecond);
    EXPECT_EQ(v.view.visiblePage, before.visiblePage);
    EXPECT_EQ(v.view.polarPlot, before.polarPlot);
    EXPECT_EQ(v.view.comparisonLoaded, kTrue);
    EXPECT_EQ(v.surface.visiblePage(), before.visiblePage);
    EXPECT_EQ(v.first.headerLine1, first);
    EXPECT_EQ(v.second.headerLine1, second);
    EXPECT_TRUE(v.surface.page(0) == page0 && v.surface.page(1) == page1) << "a page differs after Esc";
    EXPECT_TRUE(v.surface.textShadow(0) == shadow0 && v.surface.textShadow(1) == shadow1);
    const int compositions = v.compositionCount;
    press(" ");
    EXPECT_EQ(v.compositionCount, compositions);
    EXPECT_EQ(v.surface.visiblePage(), 1 - before.visiblePage);
  }
}

// P, L, Y and Enter with two antennas keep the antenna on display, and both pages show the new view: the same
// pages as the key gives while the other antenna is shown, and Space flips to the other without drawing.
struct ViewKeyCase {
  const char* name;
  std::vector<std::string> before;  // keys that bring the view where the key applies
  std::string key;
  std::vector<std::string> answer;  // what a prompt the key opens is answered with
};

void PrintTo(const ViewKeyCase& c, std::ostream* out) { *out << c.name; }

class ViewKeyWithTwoAntennas : public ComparisonTest, public ::testing::WithParamInterface<ViewKeyCase> {};

TEST_P(ViewKeyWithTwoAntennas, KeepsTheAntennaOnDisplayAndRecomposesBothPages) {
  const ViewKeyCase& c = GetParam();
  const float e1 = 9.0f, e2 = 6.0f;
  const std::string first = writePlot("first", 7.5f, &e1), second = writePlot("second", 5.0f, &e2);
  // A pair with the second antenna on display (or the first), the view brought to the key, and the key pressed.
  struct Run {
    StringConsole console;
    NullDriver driver;
    ScriptedDriver scripted{&driver, {}};
    Viewer v{console};
  };
  auto pressKey = [&](Run& run, bool secondShown) {
    run.v.surface.attachDriver(&run.scripted);
    startToFirstPlot(run.v, first);
    run.scripted.setKeys(typed(second));
    dispatchKey(run.v, "A");
    if (!secondShown) dispatchKey(run.v, " ");
    for (const std::string& key : c.before) dispatchKey(run.v, key);
    run.scripted.setKeys(c.answer);
    dispatchKey(run.v, c.key);
  };
  Run secondShown, firstShown;
  pressKey(secondShown, true);
  pressKey(firstShown, false);
  EXPECT_EQ(secondShown.v.view.showingSecond, kTrue);
  EXPECT_EQ(secondShown.v.surface.visiblePage(), 1);
  EXPECT_EQ(firstShown.v.view.showingSecond, kFalse);
  EXPECT_EQ(firstShown.v.surface.visiblePage(), 0);
  for (int page = 0; page < 2; ++page) {
    EXPECT_TRUE(secondShown.v.surface.page(page) == firstShown.v.surface.page(page)) << "page " << page << " differs";
    EXPECT_TRUE(secondShown.v.surface.textShadow(page) == firstShown.v.surface.textShadow(page)) << "page " << page;
  }
  for (Run* run : {&secondShown, &firstShown}) {
    const int compositions = run->v.compositionCount;
    const int shown = run->v.surface.visiblePage();
    dispatchKey(run->v, " ");
    EXPECT_EQ(run->v.compositionCount, compositions) << "Space must stay a flip";
    EXPECT_EQ(run->v.surface.visiblePage(), 1 - shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, ViewKeyWithTwoAntennas,
                         ::testing::Values(ViewKeyCase{"P", {}, "P", {}}, ViewKeyCase{"L", {}, "l", {}},
                                           ViewKeyCase{"Enter", {}, "\r", {}},
                                           ViewKeyCase{"EnterInARectangularPlot", {"P"}, "\r", {}},
                                           ViewKeyCase{"Y", {"P"}, "Y", {"2", "0", "\r"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComparisonTest, NLowersTheWeakerAntennaAndShowsIt) {
  startPair();
  press(" ");  // the first antenna is on display
  const PageBytes firstPage = v.surface.page(0);
  const int compositions = v.compositionCount;
  press("N");
  EXPECT_EQ(v.view.relativeGain, kTrue);
  EXPECT_EQ(v.view.azimuthOffsetDb[kFirstAntenna], 0.0f);
  EXPECT_EQ(v.view.azimuthOffsetDb[kSecondAntenna], 2.5f);
  EXPECT_EQ(v.view.visiblePage, 1);
  EXPECT_EQ(v.compositionCount, compositions + 1);
  EXPECT_EQ(composedForwardGain(), -2.5f);
  EXPECT_EQ(v.working.azimuthPeakDb, 5.0f);  // the annotation keeps the antenna's own peak
  EXPECT_EQ(v.surface.page(0), firstPage);
  press(" ");
  EXPECT_EQ(v.view.visiblePage, 0);
  EXPECT_EQ(v.compositionCount, compositions + 1);
  EXPECT_EQ(v.surface.page(0), firstPage);
}

TEST_F(ComparisonTest, NWithTheWeakerOnDisplayRedrawsItsPageInPlace) {
  startPair();
  const PageBytes firstPage = v.surface.page(0);
  const int compositions = v.compositionCount;
  press("n");
  EXPECT_EQ(v.view.visiblePage, 1);
  EXPECT_EQ(v.compositionCount, compositions + 1);
  EXPECT_EQ(composedForwardGain(), -2.5f);
  EXPECT_EQ(v.surface.page(0), firstPage);
}

TEST_F(ComparisonTest, EqualPeaksLeaveTheOffsetsAtZeroAndShowTheSecond) {
  startPair(6.0f, 6.0f);
  press(" ");
  press("N");
  EXPECT_EQ(v.view.azimuthOffsetDb[0], 0.0f);
  EXPECT_EQ(v.view.azimuthOffsetDb[1], 0.0f);
  EXPECT_EQ(v.view.visiblePage, 1);
  EXPECT_EQ(v.view.showingSecond, kTrue);
}

TEST_F(ComparisonTest, NTwiceReturnsEveryAntennaToItsOwnGains) {
  startPair();
  press(" ");
  press("N");
  const int compositions = v.compositionCount;
  press("N");
  EXPECT_EQ(v.view.relativeGain, kFalse);
  EXPECT_EQ(v.view.azimuthOffsetDb[1], 0.0f);
  EXPECT_EQ(v.view.visiblePage, 1);  // the antenna that had been lowered, redrawn
  EXPECT_EQ(v.compositionCount, compositions + 1);
  EXPECT_EQ(composedForwardGain(), 0.0f);
}

TEST_F(ComparisonTest, NTwiceWithTheStrongerFirstLoweredShowsTheFirst) {
  startPair(5.0f, 7.5f);  // now the first antenna is the weaker
  press("N");
  EXPECT_EQ(v.view.azimuthOffsetDb[kFirstAntenna], 2.5f);
  EXPECT_EQ(v.view.visiblePage, 0);
  press("N");
  EXPECT_EQ(v.view.visiblePage, 0);
  EXPECT_EQ(composedForwardGain(), 0.0f);
}

TEST_F(ComparisonTest, AWhileTheSecondIsShownReplacesTheFirst) {
  startPair();
  script(typed(writePlot("third", 3.0f)));
  press("A");
  EXPECT_EQ(v.view.visiblePage, 0);
  EXPECT_EQ(v.view.showingSecond, kFalse);
  EXPECT_EQ(v.first.headerLine1, "third");
  EXPECT_EQ(v.second.headerLine1, "second");
  EXPECT_EQ(v.surface.visiblePage(), 0);
}

TEST_F(ComparisonTest, WeakerNewAntennaInRelativeModeRedrawsOnlyItsPage) {
  startPair();
  press(" ");
  press("N");
  press(" ");  // the first antenna, the reference, is on display
  const PageBytes firstPage = v.surface.page(0);
  script(typed(writePlot("weaker", 4.0f)));
  const int compositions = v.compositionCount;
  press("A");
  EXPECT_EQ(v.compositionCount, compositions + 1);
  EXPECT_EQ(v.view.visiblePage, 1);
  EXPECT_EQ(v.view.azimuthOffsetDb[kSecondAntenna], 3.5f);
  EXPECT_EQ(composedForwardGain(), -3.5f);
  EXPECT_EQ(v.surface.page(0), firstPage);
}

TEST_F(ComparisonTest, StrongerNewAntennaInRelativeModeRedrawsBothAndShowsTheOther) {
  startPair();
  press(" ");
  press("N");
  press(" ");
  script(typed(writePlot("stronger", 9.0f)));
  const int compositions = v.compositionCount;
  press("A");
  EXPECT_EQ(v.compositionCount, compositions + 2);
  EXPECT_EQ(v.view.visiblePage, 0);  // the other, now lowered, antenna
  EXPECT_EQ(v.view.azimuthOffsetDb[kFirstAntenna], 1.5f);
  EXPECT_EQ(v.view.azimuthOffsetDb[kSecondAntenna], 0.0f);
  EXPECT_EQ(composedForwardGain(), -1.5f);
}

TEST_F(ComparisonTest, AntennaWithoutElevationCutDoesNotLowerTheOthersElevation) {
  const float high = 30.0f, low = 20.0f;
  start(writePlot("high", 7.5f, &high));
  script(typed(writePlot("flat", 5.0f)));  // no elevation cut: its record inherits the stale 30 dBi peak
  press("A");
  ASSERT_EQ(v.second.elevationHeader, "");
  script(typed(writePlot("low", 6.0f, &low)));
  press("A");  // replaces the first antenna
  ASSERT_EQ(v.first.elevationPeakDb, 20.0f);
  press("N");
  EXPECT_EQ(v.view.elevationOffsetDb[0], 0.0f);
  EXPECT_EQ(v.view.elevationOffsetDb[1], 0.0f);
  EXPECT_EQ(v.view.azimuthOffsetDb[kSecondAntenna], 1.0f);
  ASSERT_EQ(v.view.visiblePage, 1);
  press("\r");  // both pages are recomposed in the elevation view, the hidden first last
  ASSERT_EQ(v.view.visiblePage, 1);
  EXPECT_EQ(v.working.elevationGain[6], 0.0f);
}

TEST_F(ComparisonTest, ComputeOffsetsGivesTheDifferenceToTheWeakerInEachCut) {
  const float e1 = 10.0f, e2 = 12.5f;
  start(writePlot("first", 7.5f, &e1));
  script(typed(writePlot("second", 5.0f, &e2)));
  press("A");
  computeOffsets(v);
  EXPECT_EQ(v.view.azimuthOffsetDb[0], 0.0f);
  EXPECT_EQ(v.view.azimuthOffsetDb[1], 2.5f);
  EXPECT_EQ(v.view.elevationOffsetDb[0], 2.5f);
  EXPECT_EQ(v.view.elevationOffsetDb[1], 0.0f);
}

// Relative gain on, the elevation cut shown, A pressed while the second antenna is shown, and one of the antennas
// without an elevation cut (so neither elevation offset is set): the antenna just loaded replaces the first, is
// drawn on page 0 and shown, and page 1 is left as it was.
struct ReplacedFirstCase {
  const char* name;
  bool secondHasElevation;  // else the other antenna lacks the elevation cut
  float secondElevationDb;
  bool newHasElevation;  // else the antenna just loaded lacks it
  float newAzimuthDb;
};

void PrintTo(const ReplacedFirstCase& c, std::ostream* out) { *out << c.name; }

class ReplacedFirstAntenna : public ComparisonTest, public ::testing::WithParamInterface<ReplacedFirstCase> {};

TEST_P(ReplacedFirstAntenna, IsDrawnOnItsPageAndShown) {
  const ReplacedFirstCase& c = GetParam();
  const float firstElevation = 9.0f;
  const float newElevation = 8.0f;
  start(writePlot("first", 7.5f, &firstElevation));
  script(typed(writePlot("second", 5.0f, c.secondHasElevation ? &c.secondElevationDb : nullptr)));
  press("A");
  press("N");
  press("\r");  // the elevation cut; the second antenna stays on display
  ASSERT_EQ(v.view.showingSecond, kTrue);
  const PageBytes secondPage = v.surface.page(1);
  script(typed(writePlot("new", c.newAzimuthDb, c.newHasElevation ? &newElevation : nullptr)));
  press("A");
  EXPECT_EQ(v.first.headerLine1, "new");
  EXPECT_EQ(v.view.showingSecond, kFalse);
  EXPECT_EQ(v.surface.visiblePage(), 0);
  EXPECT_EQ(shadowRow(0, 1, 1, 4), "new ");
  EXPECT_EQ(shadowRow(0, 5, 1, 15), std::string(15, ' '));  // the prompt is gone
  EXPECT_EQ(v.surface.page(1), secondPage);
}

INSTANTIATE_TEST_SUITE_P(OneWithoutElevationCut, ReplacedFirstAntenna,
                         ::testing::Values(ReplacedFirstCase{"theOther", false, 0.0f, true, 6.0f},
                                           ReplacedFirstCase{"theNewOne", true, 10.0f, false, 4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lobeview::testing
