// Hostile answers at the cutoff prompt: a number no single holds, one too small to be a cutoff, minus zero, the
// bounds themselves. An answer outside 0.1..200 dB is refused ("Redo from start") and asked again, so that the
// rectangular grid's dotted levels and the pen's steps stay bounded; 0 (and anything that reads as 0) keeps the
// cutoff.
//
// Each case answers, then types "30" and Enter. After a refused answer they answer the prompt asked again
// (cutoff -30, the azimuth cut still shown); after an accepted one they are keys: two hints and Enter, which shows
// the elevation cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/command_loop.h"
#include "control/startup.h"
#include "control/viewer.h"
#include "display/scripted_driver.h"
#include "reliability/reliability_support.h"
#include "support/test_support.h"

namespace lobeview::testing {
namespace {

struct CutoffAnswer {
  const char* name;
  const char* answer;
  float cutoffDb;  // after the answer (and the "30" that follows it)
  bool refused;
};

const CutoffAnswer kAnswers[] = {
    {"ten_to_the_40", "1e40", -30.0f, true},
    {"ten_to_the_40_with_d", "1D40", -30.0f, true},
    {"smallest_subnormal", "1e-45", -30.0f, true},
    {"below_the_smallest_cutoff", "0.09", -30.0f, true},
    {"above_the_largest_cutoff", "200.5", -30.0f, true},
    {"nan", "nan", -30.0f, true},
    {"inf", "inf", -30.0f, true},
    {"minus_zero_keeps_the_cutoff", "-0", -50.0f, false},
    {"too_small_for_a_single_reads_0", "1e-50", -50.0f, false},
    {"largest_cutoff", "200", -200.0f, false},
    {"smallest_cutoff", "-0.1", -0.1f, false},
};

class CutoffAnswerTest : public ::testing::TestWithParam<CutoffAnswer> {};

TEST_P(CutoffAnswerTest, IsTakenOrAskedAgain) {
  const CutoffAnswer& c = GetParam();
  ScratchDirectory dir;
  // Deep nulls between peaks: at the smallest cutoff every other segment climbs 100 dB from far below the plot.
  std::vector<std::string> gains;
  for (int i = 0; i < 91; ++i) gains.push_back(i % 2 == 0 ? "0" : "-100");
  writeFile(dir.file("nulls.plt"), plotFileText(gains, gains));

  StringConsole console;
  NullDriver driver;
  ScriptedDriver scripted(&driver, {});
  Viewer v{console};
  v.surface.attachDriver(&scripted);
  startToFirstPlot(v, dir.file("nulls"));
  std::vector<std::string> keys = {"P", "Y"};
  for (const char ch : std::string(c.answer) + "\r30\r") keys.emplace_back(1, ch);
  scripted.setKeys(keys);
  try {
    commandLoop(v);
  } catch (const InputClosed&) {
    // the script ran out
  }
  EXPECT_EQ(v.view.cutoffDb, c.cutoffDb);
  EXPECT_EQ(v.view.elevationView != kFalse, !c.refused);
  EXPECT_EQ(v.view.polarPlot, kFalse);
  // Whatever was answered, the rectangular frame follows the cutoff in force.
  EXPECT_EQ(v.plotter.frame.worldHeight, -v.view.cutoffDb);
}

INSTANTIATE_TEST_SUITE_P(Answers, CutoffAnswerTest, ::testing::ValuesIn(kAnswers), CaseName());

}  // namespace
}  // namespace lobeview::testing
