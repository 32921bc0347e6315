// The pen's stepping loops with end points no plot file should give them, and the run that gave them one.
//
// Relative gain lowers the weaker antenna by the difference of the two peaks, which a file can make as large as a
// single holds. A cut lowered by 10^7 dB puts the pen's cursor where a single's spacing (1 dB at 10^7) is wider
// than twice the pen step (0.18 dB at a -50 dB cutoff): the cursor stops advancing, and a loop that waits for it to
// reach the end point never ends. Each case runs in a child process with a deadline, so that a hang fails the test
// instead of stopping the suite.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "control/viewer.h"
#include "draw/plot_frame.h"
#include "reliability/reliability_support.h"
#include "support/test_support.h"

namespace lobeview::testing {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The exit code of body() run in a child process, or -1 when it has not ended within the deadline.
int exitCodeWithin(std::chrono::milliseconds deadline, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A rectangular plot at the -50 dB cutoff, its page cleared, its window set.
struct RectangularPen {
  StringConsole console;
  NullDriver driver;
  Viewer v{console};
  RectangularPen() {
    v.surface.attachDriver(&driver);
    v.surface.enterGraphicsMode(0, 0);
    v.view.polarPlot = kFalse;
    selectFrame(v.plotter, v.view);
    clearPlotPage(v.plotter);
    setPlotWindow(v.plotter, v.view);
  }
  int litPixels() const {
    int lit = 0;
    for (const std::uint8_t byte : v.surface.page(0)) lit += __builtin_popcount(byte);
    return lit;
  }
};

struct PenCase {
  const char* name;
  float fromX, fromY, toX, toY;
  // When set, the segment must light exactly the pixels of the segment to this end point instead, which has the
  // same visible part.
  bool compare = false;
  float sameAsX = 0, sameAsY = 0;
};

const PenCase kPenCases[] = {
    {"stalled_cursor_far_below", 0, -1.0e7f, 2, -1.0e7f - 100},
    {"stalled_cursor_far_above", 0, 1.0e7f, 2, 1.0e7f + 100},
    {"from_far_below_to_the_window", 90, -1.0e30f, 90, -25},
    {"to_plus_infinity", 90, -25, 90, kInfinity, true, 90, 1000},
    {"to_minus_infinity", 90, -25, 90, -kInfinity, true, 90, -1000},
    {"to_infinity_across", 90, -25, kInfinity, -25, true, 1000, -25},
    {"to_minus_infinity_across", 90, -25, -kInfinity, -25, true, -1000, -25},
    {"to_nan_height", 90, -25, 92, kNaN},
    {"to_nan_angle", 90, -25, kNaN, -30},
    {"from_nan", kNaN, kNaN, 90, -25},
};

class PenEndPoints : public ::testing::TestWithParam<PenCase> {};

TEST_P(PenEndPoints, FinishTheSegmentPromptly) {
  const PenCase& c = GetParam();
  const int code = exitCodeWithin(std::chrono::seconds(10), [&] {
    RectangularPen pen;
    penMoveTo(pen.v.plotter, c.fromX, c.fromY);
    penLineTo(pen.v.plotter, c.toX, c.toY);
    if (!c.compare) return 0;
    RectangularPen reference;
    penMoveTo(reference.v.plotter, c.fromX, c.fromY);
    penLineTo(reference.v.plotter, c.sameAsX, c.sameAsY);
    if (reference.litPixels() == 0) return 3;  // the comparison would prove nothing
    return pen.v.surface.page(0) == reference.v.surface.page(0) ? 0 : 2;
  });
  EXPECT_NE(code, -1) << "penLineTo did not end within 10 s";
  EXPECT_NE(code, 2) << "the visible part differs from that of the finite segment";
  EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Pen, PenEndPoints, ::testing::ValuesIn(kPenCases), CaseName());

// A frame never selected has pen steps of 0: a loop that adds them never gets anywhere.
TEST(PenWithoutFrame, FinishesPromptly) {
  const int code = exitCodeWithin(std::chrono::seconds(10), [] {
    StringConsole console;
    NullDriver driver;
    Viewer v{console};
    v.surface.attachDriver(&driver);
    v.surface.enterGraphicsMode(0, 0);
    penMoveTo(v.plotter, 0, 0);
    penLineTo(v.plotter, 100, 50);
    penLineTo(v.plotter, 100, -50);
    return 0;
  });
  EXPECT_EQ(code, 0) << (code == -1 ? "penLineTo did not end within 10 s" : "");
}

// Whole runs: an antenna of a huge peak against an ordinary one and against one whose every gain lies below the
// loader's starting peak of -9999 dBi, with relative gain in every view.
struct HugePair {
  const char* name;
  const char* strongPeak;
  const char* weakGain;  // the odd samples of the weak antenna; the even ones are 0 dB
};

const HugePair kHugePairs[] = {
    {"ten_million_dbi_against_nulls", "1e7", "-100"},
    {"three_e38_against_nothing", "3e38", "-3e38"},
    {"largest_single_against_minus_largest", "3.4028234e38", "-3.4028234e38"},
};

class RelativeGainAgainstAHugePeak : public ::testing::TestWithParam<HugePair> {};

TEST_P(RelativeGainAgainstAHugePeak, DrawsEveryViewPromptly) {
  const HugePair& c = GetParam();
  ScratchDirectory dir;
  std::vector<std::string> strong(91, "0"), weak;
  strong[0] = c.strongPeak;
  for (int i = 0; i < 91; ++i) weak.push_back(i % 2 == 0 && std::string(c.weakGain) == "-100" ? "0" : c.weakGain);
  writeFile(dir.file("strong.plt"), plotFileText(strong, strong));
  writeFile(dir.file("weak.plt"), plotFileText(weak, weak));
  RunSpec launch;
  launch.args = {"--driver=headless", "--keys=Aweak{Enter}NP{Enter}{Space}Y0.1{Enter}{Enter}PL{Enter}{Space}NN{Esc}",
                 "strong"};
  launch.workingDirectory = dir.path();
  launch.timeout = std::chrono::seconds(30);
  const RunOutcome run = runViewer(launch);
  ASSERT_FALSE(run.timedOut) << "the run did not end within 30 s";
  EXPECT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Pairs, RelativeGainAgainstAHugePeak, ::testing::ValuesIn(kHugePairs), CaseName());

}  // namespace
}  // namespace lobeview::testing
