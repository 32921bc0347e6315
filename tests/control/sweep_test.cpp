// Stepping through a sweep of real nec2c runs: PgDn and PgUp give exactly the pages that --frequency gives for that
// frequency, every antenna with a sweep follows the shown one to its nearest frequency, and the keys act only where
// a sweep is shown.
#include "control/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "control/command_loop.h"
#include "control/file_reload.h"
#include "control/new_keys_box.h"
#include "control/startup.h"
#include "control/sweep_chart.h"
#include "control/viewer_fixture.h"
#include "display/key_codes.h"
#include "display/page_layout.h"
#include "display/text_grid.h"
#include "draw/pen_style.h"
#include "import/nec_import.h"

namespace lobeview::testing {
namespace {

const std::string kPgDn = keys::extended(keys::kPageDown);
const std::string kPgUp = keys::extended(keys::kPageUp);
const std::vector<std::string> kLines = {"14.000 MHz", "14.100 MHz", "14.200 MHz", "14.300 MHz"};

// Lines split at "\n".
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// nec2c on a deck of tests/report/decks with its FR and RP cards replaced; the output's path.
std::string runSweep(const std::string& dir, const std::string& deck, const std::string& name,
                     const std::vector<std::string>& cards) {
  std::string text;
  for (const std::string& line : splitLines(readFileBytes(sourcePath("tests/report/decks/" + deck)))) {
    if (line.rfind("RP", 0) == 0 || line.rfind("FR", 0) == 0) continue;
    if (line.rfind("EN", 0) == 0)
      for (const std::string& card : cards) text += card + "\n";
    text += line + "\n";
  }
  const std::string base = dir + "/" + name;
  writeFile(base + ".nec", text);
  const std::string command = "nec2c -i '" + base + ".nec' -o '" + base + ".out' > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  (void)status;  // nec2c's exit status says nothing reliable; its output does
  return base + ".out";
}

class SweepTest : public ViewerTest {
 protected:
  void startOn(const std::string& path, std::optional<double> mhz = std::nullopt) {
    NecCutOptions cuts;
    cuts.frequencyMHz = mhz;
    v.finder.convertedInput = necConvertedInput(cuts, {});
    v.sweepSupport = &kSweepSupport;
    start(path);
  }
  const ConvertedSweep& sweepOf(int antenna) const {
    return *v.finder.convertedInput.sweeps->of(v.antennaFileName[antenna]);
  }
  int shownOf(int antenna) const { return int(sweepOf(antenna).shown); }
  // The vertical over ground at 14.0, 14.1, 14.2 and 14.3 MHz, its cuts in one hemisphere card.
  std::string vertical() {
    return runSweep(dir, "vertical_sweep_gnd.nec", "vertical", {"FR 0 4 0 0 14.0 0.1", "RP 0 46 180 1000 0 0 2 2"});
  }
  // The three-element Yagi in free space at the same frequencies, its cuts in one sphere card.
  std::string yagi(const std::string& name = "yagi") {
    return runSweep(dir, "yagi3_steps.nec", name, {"FR 0 4 0 0 14.0 0.1", "RP 0 91 180 1000 0 0 2 2"});
  }
};

// The shown page and its text, as the screen has them.
struct Screen {
  PageBytes page;
  TextShadow text;
  bool operator==(const Screen&) const = default;
};
Screen screenOf(const Viewer& v) {
  const int shown = v.surface.visiblePage();
  return {v.surface.page(shown), v.surface.textShadow(shown)};
}

TEST_F(SweepTest, SteppingGivesThePagesOfThatFrequencyChosenAtStart) {
  const std::string sweep = vertical();
  std::vector<Screen> chosen;
  for (const double mhz : {14.0, 14.1, 14.2, 14.3}) {
    Viewer other(console);
    other.surface.attachDriver(&driver);
    NecCutOptions cuts;
    cuts.frequencyMHz = mhz;
    other.finder.convertedInput = necConvertedInput(cuts, {});
    other.sweepSupport = &kSweepSupport;
    startToFirstPlot(other, sweep);
    chosen.push_back(screenOf(other));
  }
  ASSERT_NE(chosen[0], chosen[1]);
  // In each view the old keys reach: polar, rectangular, elevation, a cutoff.
  for (const std::vector<std::string>& view : std::vector<std::vector<std::string>>{{}, {"P"}, {"\r"}, {"P", "\r"}}) {
    SCOPED_TRACE(view.size());
    startOn(sweep);
    for (const std::string& key : view) press(key);
    const std::vector<int> path = {1, 2, 3, 3, 2, 1, 0, 0};  // the frequency after each key
    for (std::size_t i = 0; i < path.size(); ++i) {
      press(i < 4 ? kPgDn : kPgUp);
      EXPECT_EQ(shownOf(0), path[i]) << i;
      EXPECT_EQ(v.working.headerLine3, kLines[std::size_t(path[i])]);
    }
    // Back at the first frequency in this view, then each frequency: the same pages as a start at it in the view.
    for (int f = 0; f < 4; ++f) {
      Viewer other(console);
      other.surface.attachDriver(&driver);
      NecCutOptions cuts;
      cuts.frequencyMHz = 14.0 + 0.1 * f;
      other.finder.convertedInput = necConvertedInput(cuts, {});
      startToFirstPlot(other, sweep);
      for (const std::string& key : view) dispatchKey(other, key);
      EXPECT_TRUE(screenOf(v) == screenOf(other)) << "frequency " << f;
      if (view.empty()) {
        EXPECT_TRUE(screenOf(other) == chosen[std::size_t(f)]);
      }
      press(kPgDn);
    }
  }
}

TEST_F(SweepTest, EveryAntennaFollowsToItsNearestFrequency) {
  const std::string first = vertical();
  // A second design swept from 13.95 in steps of 0.2: 13.95, 14.15, 14.35.
  const std::string second =
      runSweep(dir, "vertical_sweep_gnd.nec", "coarse", {"FR 0 3 0 0 13.95 0.2", "RP 0 46 180 1000 0 0 2 2"});
  startOn(first);
  script(typed(second));
  press("A");
  ASSERT_EQ(v.antennaCount, 2);
  ASSERT_EQ(sweepOf(1).plotTexts.size(), 3u);
  press(" ");  // back to the first
  ASSERT_EQ(shownAntennaIndex(v), 0);
  // 14.1 is nearer 14.15 than 13.95; 14.3 nearer 14.35.
  const std::vector<int> secondAt = {0, 1, 1, 2};
  for (int f = 1; f < 4; ++f) {
    press(kPgDn);
    EXPECT_EQ(shownOf(0), f);
    EXPECT_EQ(shownOf(1), secondAt[std::size_t(f)]) << f;
    EXPECT_EQ(
        v.second.headerLine3,
        std::vector<std::string>({"13.950 MHz", "14.150 MHz", "14.350 MHz"}).at(std::size_t(secondAt[std::size_t(f)])));
  }
  // The hidden page was drawn again: Space shows the second at its new frequency without a composition.
  const int compositions = v.compositionCount;
  press(" ");
  EXPECT_EQ(v.compositionCount, compositions);
  EXPECT_EQ(shownAntennaIndex(v), 1);
  EXPECT_EQ(v.working.headerLine3, "14.350 MHz");
}

TEST_F(SweepTest, AnAntennaOfAPlotFileStaysAsItIsWhileTheSweepSteps) {
  // The plot file first, the sweep beside it: the steps move the sweep alone (this once dereferenced the plot
  // file's missing sweep).
  const std::string sweep = vertical();
  startOn(writePlot("single", 5.0f));
  script(typed(sweep));
  press("A");
  ASSERT_EQ(v.antennaCount, 2);
  ASSERT_EQ(shownAntennaIndex(v), 1);
  const std::string firstTitle = v.first.headerLine1;
  press(kPgDn);
  EXPECT_EQ(shownOf(1), 1);
  EXPECT_EQ(v.second.headerLine3, kLines[1]);
  EXPECT_EQ(v.first.headerLine1, firstTitle);
}

TEST_F(SweepTest, WithoutASweepTheKeysAreTheOldHint) {
  start(writePlot("single", 5.0f));
  const int compositions = v.compositionCount;
  press(kPgDn);
  EXPECT_EQ(v.compositionCount, compositions);
  EXPECT_EQ(shadowRow(v.view.visiblePage, 13, 2, 7), "Help F1");
  EXPECT_FALSE(shownAntennaHasSweep(v));
}

TEST_F(SweepTest, TheSecondHelpBoxListsTheKeysWhereASweepIsShown) {
  auto listed = [&](const char* key) {
    for (const NewKeyRow& row : newKeyRows())
      if (std::string(row.key) == key) return row.appliesNow(v);
    return false;
  };
  startOn(writePlot("single", 5.0f));
  EXPECT_FALSE(listed("PgDn/PgUp"));
  const std::string sweep = vertical();
  script(typed(sweep));
  press("A");
  EXPECT_TRUE(listed("PgDn/PgUp"));  // the second antenna, a sweep, is shown
  press(" ");
  EXPECT_FALSE(listed("PgDn/PgUp"));  // the first is a plot file
}

}  // namespace
}  // namespace lobeview::testing

namespace lobeview::testing {
namespace {

// What the test reads from nec2c's listing itself, frequency by frequency: the largest total gain of the
// hemisphere's table, the elevation of the largest gain in the plane phi 0 / 180, and the feed point's R and X.
struct Listed {
  double peakDbi = -1e9;
  double takeOffDeg = 0.0;
  double takeOffGain = -1e9;
  double r = 0.0, x = 0.0;
};
std::vector<Listed> listedFigures(const std::string& text) {
  std::vector<Listed> listed;
  const std::vector<std::string> lines = splitLines(text);
  bool rows = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find("FREQUENCY :") != std::string::npos) {
      listed.emplace_back();
      rows = false;
    } else if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos && i + 3 < lines.size()) {
      std::istringstream row(lines[i + 3]);
      std::string f[8];
      for (std::string& field : f) row >> field;
      listed.back().r = std::strtod(f[6].c_str(), nullptr);
      listed.back().x = std::strtod(f[7].c_str(), nullptr);
    } else if (line.find("DEGREES   DEGREES") != std::string::npos) {
      rows = true;
    } else if (rows) {
      std::istringstream row(line);
      double theta, phi, vertical, horizontal, total;
      if (!(row >> theta >> phi >> vertical >> horizontal >> total)) {
        rows = false;
        continue;
      }
      Listed& l = listed.back();
      l.peakDbi = std::max(l.peakDbi, total);
      if ((phi == 0.0 || phi == 180.0) && total > l.takeOffGain) {
        l.takeOffGain = total;
        l.takeOffDeg = 90.0 - theta;
      }
    }
  }
  return listed;
}

TEST_F(SweepTest, TheChartsPointsAreTheListingsFigures) {
  const std::string sweep = vertical();
  startOn(sweep);
  ConvertedSweep& kept = *v.finder.convertedInput.sweeps->of(v.antennaFileName[0]);
  const std::vector<Listed> listed = listedFigures(readFileBytes(sweep));
  const auto& figures = sweepFigures(kept);
  ASSERT_EQ(listed.size(), 4u);
  ASSERT_EQ(figures.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(figures[k][kPeakGain], listed[k].peakDbi, 0.005) << k;
    EXPECT_NEAR(figures[k][kTakeOff], listed[k].takeOffDeg, 1e-6) << k;
    const std::complex<double> z(listed[k].r, listed[k].x);
    const double g = std::abs((z - 50.0) / (z + 50.0));
    EXPECT_NEAR(figures[k][kStandingWaveRatio], (1 + g) / (1 - g), 1e-4) << k;
    EXPECT_NEAR(figures[k][kResistance], listed[k].r, 1e-5 * std::fabs(listed[k].r)) << k;
    EXPECT_NEAR(figures[k][kReactance], listed[k].x, 1e-5 * std::fabs(listed[k].x) + 1e-6) << k;
    // A vertical: the same gain all round, so no beamwidth, and none forward or to the rear.
    EXPECT_NEAR(figures[k][kFrontToBack], 0.0, 0.02) << k;
    EXPECT_NEAR(figures[k][kFrontToRear], 0.0, 0.02) << k;
    EXPECT_TRUE(std::isnan(figures[k][kBeamwidth])) << k;
  }
}

// An azimuth plane (theta 90 unless said) as nec2c lists it, frequency by frequency: total gain at phi 0, 2, ... 358.
std::vector<std::vector<double>> listedAzimuthPlanes(const std::string& text, double thetaDeg = 90.0) {
  std::vector<std::vector<double>> planes;
  bool rows = false;
  for (const std::string& line : splitLines(text)) {
    if (line.find("FREQUENCY :") != std::string::npos) {
      planes.emplace_back(180, -999.0);
      rows = false;
    } else if (line.find("DEGREES   DEGREES") != std::string::npos) {
      rows = true;
    } else if (rows) {
      std::istringstream row(line);
      double theta, phi, vertical, horizontal, total;
      if (!(row >> theta >> phi >> vertical >> horizontal >> total)) {
        rows = false;
      } else if (theta == thetaDeg) {
        planes.back()[std::size_t(std::lround(phi / 2.0))] = total;
      }
    }
  }
  return planes;
}

// A lopsided antenna (the inverted L over ground, its beam off phi 0) charts the figures of its whole circle, as
// --report gives them: the peak over all 360 degrees, F/B between phi 0 and 180, F/R against the strongest direction
// more than 90 degrees from the peak.
TEST_F(SweepTest, TheChartOfALopsidedSweepTakesEachFrequencysWholeCircle) {
  const std::string sweep =
      runSweep(dir, "invl_80m_gnd.nec", "invl", {"FR 0 3 0 0 3.5 0.1", "RP 0 1 180 1000 80 0 0 2"});
  startOn(sweep);
  const std::vector<std::vector<double>> planes = listedAzimuthPlanes(readFileBytes(sweep), 80.0);
  const auto& figures = sweepFigures(*v.finder.convertedInput.sweeps->of(v.antennaFileName[0]));
  ASSERT_EQ(planes.size(), 3u);
  ASSERT_EQ(figures.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const std::vector<double>& g = planes[k];
    const std::size_t peakAt = std::size_t(std::max_element(g.begin(), g.end()) - g.begin());
    ASSERT_NE(peakAt, 0u) << "the beam looks off phi 0";
    EXPECT_NEAR(figures[k][kPeakGain], g[peakAt], 0.005) << k;
    EXPECT_NEAR(figures[k][kFrontToBack], g[0] - g[90], 0.01) << k;
    double rear = -999.0;
    for (std::size_t j = 0; j < g.size(); ++j) {
      const double away = std::fabs(std::remainder((double(j) - double(peakAt)) * 2.0, 360.0));
      if (away > 90.0) rear = std::max(rear, g[j]);
    }
    EXPECT_NEAR(figures[k][kFrontToRear], g[peakAt] - rear, 0.01) << k;
  }
}

TEST_F(SweepTest, TheChartsBeamwidthFrontToRearAndImpedanceAreTheListingsFigures) {
  const std::string sweep = yagi();
  startOn(sweep);
  const std::string text = readFileBytes(sweep);
  const std::vector<Listed> listed = listedFigures(text);
  const std::vector<std::vector<double>> planes = listedAzimuthPlanes(text);
  const auto& figures = sweepFigures(*v.finder.convertedInput.sweeps->of(v.antennaFileName[0]));
  ASSERT_EQ(planes.size(), 4u);
  ASSERT_EQ(figures.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    const std::vector<double>& g = planes[k];
    const double peak = *std::max_element(g.begin(), g.end());
    ASSERT_EQ(g[0], peak) << "the beam looks along phi 0";
    EXPECT_NEAR(figures[k][kPeakGain], peak, 0.005) << k;
    EXPECT_NEAR(figures[k][kFrontToBack], g[0] - g[90], 0.01) << k;
    // Front to rear: the peak over the strongest direction more than 90 degrees from it.
    const double rear = *std::max_element(g.begin() + 46, g.begin() + 135);
    EXPECT_NEAR(figures[k][kFrontToRear], peak - rear, 0.01) << k;
    EXPECT_GT(figures[k][kFrontToRear], 1.0f) << k;
    // The beam is symmetric about phi 0: twice the angle where it has fallen 3 dB, placed on the line between the
    // two samples either side (the parabola the viewer uses agrees within a tenth of a degree on 2-degree steps).
    std::size_t i = 1;
    while (g[i] > peak - 3.0) ++i;
    const double edge = 2.0 * (double(i) - 1.0 + (g[i - 1] - (peak - 3.0)) / (g[i - 1] - g[i]));
    EXPECT_NEAR(figures[k][kBeamwidth], 2.0 * edge, 0.1) << k;
    EXPECT_NEAR(figures[k][kTakeOff], 0.0, 1e-6) << k;  // free space: along the horizon
    EXPECT_NEAR(figures[k][kResistance], listed[k].r, 1e-5 * std::fabs(listed[k].r)) << k;
    EXPECT_NEAR(figures[k][kReactance], listed[k].x, 1e-5 * std::fabs(listed[k].x) + 1e-6) << k;
  }
  // The beam narrows and the feed's reactance climbs as the frequency rises: the sweep is not one frequency.
  EXPECT_NE(figures[0][kBeamwidth], figures[3][kBeamwidth]);
  EXPECT_LT(figures[0][kReactance], figures[3][kReactance]);
}

TEST_F(SweepTest, FShowsTheChartPgDnMovesItsMarkerAndFReturnsToThePlotOfThatFrequency) {
  const std::string sweep = vertical();
  startOn(sweep);
  press("P");
  const Screen plot = screenOf(v);
  press("F");
  EXPECT_TRUE(v.extras.sweepChart);
  EXPECT_EQ(shadowRow(v.view.visiblePage, 1, 1, 6), "Sweep ");
  const Screen chart = screenOf(v);
  EXPECT_FALSE(chart == plot);
  press(kPgDn);
  EXPECT_EQ(shownOf(0), 1);
  EXPECT_FALSE(screenOf(v) == chart) << "the marker moved";
  EXPECT_EQ(shadowRow(v.view.visiblePage, 1, 1, 6), "Sweep ");
  press("F");
  EXPECT_FALSE(v.extras.sweepChart);
  // The plot of the frequency the marker reached, in the view it was left in.
  Viewer other(console);
  other.surface.attachDriver(&driver);
  NecCutOptions cuts;
  cuts.frequencyMHz = 14.1;
  other.finder.convertedInput = necConvertedInput(cuts, {});
  other.sweepSupport = &kSweepSupport;
  startToFirstPlot(other, sweep);
  dispatchKey(other, "P");
  EXPECT_TRUE(screenOf(v) == screenOf(other));
  // F and F again: the plot as it was.
  const Screen before = screenOf(v);
  press("F");
  press("F");
  EXPECT_TRUE(screenOf(v) == before);
}

TEST_F(SweepTest, WithoutASweepFIsTheOldHint) {
  start(writePlot("single", 5.0f));
  const int compositions = v.compositionCount;
  press("F");
  EXPECT_EQ(v.compositionCount, compositions);
  EXPECT_FALSE(v.extras.sweepChart);
  EXPECT_EQ(shadowRow(v.view.visiblePage, 13, 2, 7), "Help F1");
}

// A sweep's file written again under the viewer (nec2c run again on a changed deck): the new sweep is stepped
// through, at the frequency shown before where it still has it, else where the new file opens.
TEST_F(SweepTest, ASweepReadAgainKeepsTheFrequencyShownWhereItStillHasIt) {
  const std::string sweep = vertical();
  ScriptedWatch watch;
  followFilesOnDisk(v, watch, driver);
  startOn(sweep);
  press(kPgDn);
  press(kPgDn);
  ASSERT_EQ(shownOf(0), 2);  // 14.2 MHz
  auto rerun = [&](const std::string& frequencies) {
    ASSERT_EQ(runSweep(dir, "vertical_sweep_gnd.nec", "vertical", {frequencies, "RP 0 46 180 1000 0 0 2 2"}), sweep);
    watch.changed = {sweep};
    ASSERT_TRUE(reloadChangedFiles(v));
  };
  // The pages a start on the file as it is now shows at a frequency.
  auto startedAt = [&](double mhz) {
    Viewer other(console);
    other.surface.attachDriver(&driver);
    NecCutOptions cuts;
    cuts.frequencyMHz = mhz;
    other.finder.convertedInput = necConvertedInput(cuts, {});
    startToFirstPlot(other, sweep);
    return screenOf(other);
  };

  rerun("FR 0 3 0 0 14.1 0.1");  // 14.1, 14.2, 14.3
  EXPECT_EQ(sweepOf(0).plotTexts.size(), 3u);
  EXPECT_EQ(shownOf(0), 1);
  EXPECT_EQ(v.working.headerLine3, "14.200 MHz");
  EXPECT_TRUE(screenOf(v) == startedAt(14.2));
  press(kPgDn);
  EXPECT_EQ(v.working.headerLine3, "14.300 MHz") << "the new sweep is the one stepped through";

  rerun("FR 0 2 0 0 7.0 0.1");  // 14.3 is gone: the frequency the file opens at
  Viewer opened(console);
  opened.surface.attachDriver(&driver);
  opened.finder.convertedInput = necConvertedInput({}, {});
  opened.sweepSupport = &kSweepSupport;
  startToFirstPlot(opened, sweep);
  EXPECT_EQ(shownOf(0), int(opened.finder.convertedInput.sweeps->of(sweep)->shown));
  EXPECT_TRUE(screenOf(v) == screenOf(opened));
}

}  // namespace
}  // namespace lobeview::testing

namespace lobeview::testing {
namespace {

// 64-bit FNV-1a over the page shown and its text.
std::uint64_t shownDigest(const Viewer& v) {
  std::uint64_t hash = 14695981039346656037ull;
  auto feed = [&hash](const auto& bytes) {
    for (const std::uint8_t b : bytes) {
      hash ^= b;
      hash *= 1099511628211ull;
    }
  };
  feed(v.surface.page(v.surface.visiblePage()));
  feed(v.surface.textShadow(v.surface.visiblePage()));
  return hash;
}

// A viewer of its own with keys of its own, for the pages another start gives.
struct OtherViewer {
  StringConsole console;
  NullDriver driver;
  ScriptedDriver scripted{&driver, {}};
  Viewer v{console};
  OtherViewer(const std::string& first, std::optional<double> mhz) {
    v.surface.attachDriver(&scripted);
    NecCutOptions cuts;
    cuts.frequencyMHz = mhz;
    v.finder.convertedInput = necConvertedInput(cuts, {});
    v.sweepSupport = &kSweepSupport;
    startToFirstPlot(v, first);
  }
  void add(const std::string& file, const char* key) {
    std::vector<std::string> keys;
    for (const char c : file) keys.emplace_back(1, c);
    keys.emplace_back("\r");
    scripted.setKeys(std::move(keys));
    dispatchKey(v, key);
  }
};

TEST_F(SweepTest, SpaceUnderTheChartShowsTheNextAntennaAtTheFrequencyReached) {
  const std::vector<std::string> files = {yagi(), vertical(), yagi("yagi_again")};
  // For two antennas and for three: F, PgDn, Space gives the page a start at the frequency reached gives on Space,
  // and a second Space the page of the antenna after it.
  for (const std::size_t count : {2u, 3u}) {
    SCOPED_TRACE(count);
    OtherViewer stepped(files[0], std::nullopt);
    OtherViewer chosen(files[0], 14.1);
    for (std::size_t a = 1; a < count; ++a) {
      stepped.add(files[a], a == 1 ? "A" : "+");
      chosen.add(files[a], a == 1 ? "A" : "+");
    }
    dispatchKey(stepped.v, " ");  // from the one added last back to the first
    dispatchKey(chosen.v, " ");
    ASSERT_EQ(shownAntennaIndex(stepped.v), 0);
    dispatchKey(stepped.v, "F");
    dispatchKey(stepped.v, kPgDn);
    ASSERT_TRUE(stepped.v.extras.sweepChart);
    for (int step = 0; step < 2; ++step) {
      dispatchKey(stepped.v, " ");
      dispatchKey(chosen.v, " ");
      EXPECT_EQ(shownAntennaIndex(stepped.v), shownAntennaIndex(chosen.v));
      EXPECT_EQ(shownDigest(stepped.v), shownDigest(chosen.v)) << "Space " << step + 1;
    }
    EXPECT_EQ(stepped.v.working.headerLine3, "14.100 MHz");
    // The chart has been left: F draws it again, for the antenna now shown.
    dispatchKey(stepped.v, "F");
    EXPECT_TRUE(stepped.v.extras.sweepChart);
  }
}

// The bearing cursor keeps what it drew over to put back at its next step; under the chart there is none of the plot
// to put back: a cursor key shows the plot with the cursor moved, as the same keys without the chart do.
TEST_F(SweepTest, ACursorKeyUnderTheChartShowsThePlotWithTheCursorMoved) {
  const std::string right = keys::extended(keys::kRight);
  const std::string sweep = yagi();
  OtherViewer plain(sweep, std::nullopt);
  dispatchKey(plain.v, right);
  dispatchKey(plain.v, right);
  startOn(sweep);
  press(right);
  press("F");
  press(right);
  EXPECT_EQ(shownDigest(v), shownDigest(plain.v));
}

TEST_F(SweepTest, TheChartHasAPanelForEachFigureAndALegendOfEveryAntennaInItsPen) {
  const std::string first = yagi();
  const std::string second = vertical();
  startOn(first);
  script(typed(second));
  press("A");
  press(" ");
  press("F");
  const int page = v.view.visiblePage;
  // Three by three: the names over the boxes, the legend in the slot after the last panel.
  const std::vector<std::tuple<int, int, std::string>> names = {
      {2, 8, "Peak gain dBi"},  {2, 35, "F/B dB"},      {2, 62, "F/R dB"}, {10, 8, "Beamwidth deg"},
      {10, 35, "Take-off deg"}, {10, 62, "SWR 50 ohm"}, {18, 8, "R ohm"},  {18, 35, "X ohm"}};
  for (const auto& [row, column, name] : names) EXPECT_EQ(shadowRow(page, row, column, int(name.size())), name) << name;
  EXPECT_EQ(shadowRow(page, 18, 55, 2),
            "\x10"
            "1");
  EXPECT_EQ(shadowRow(page, 18, 64, 8), "yagi.out");
  EXPECT_EQ(shadowRow(page, 19, 55, 2), " 2");
  EXPECT_EQ(shadowRow(page, 19, 64, 12), "vertical.out");
  EXPECT_EQ(shadowRow(page, 1, 63, 18), "14.000 MHz, 1 of 4");
  // The value at the marker ends each name's row: the peak gain and the reactance of the first frequency.
  const auto& figures = sweepFigures(*v.finder.convertedInput.sweeps->of(v.antennaFileName[0]));
  for (const auto& [row, end, figure] : {std::tuple{2, 26, kPeakGain}, std::tuple{18, 53, kReactance}}) {
    char value[16];
    std::snprintf(value, sizeof value, "%.1f", double(figures[0][figure]));
    const int length = int(std::string(value).size());
    EXPECT_EQ(shadowRow(page, row, end - length + 1, length + 1), std::string(value) + " ") << figure;
  }
  // Each legend row's sample is its antenna's pen: solid, then dashed.
  for (int a = 0; a < 2; ++a) {
    const int y = (17 + a) * kCellHeight + kCellHeight / 2;
    for (int k = 0; k < 27; ++k) {
      const int x = (58 - 1) * kCellWidth + k;
      const bool lit = (pageRow(v.surface.page(page), y)[x / 8] & pixel_mapping::columnBit(unsigned(x))) != 0;
      EXPECT_EQ(lit, penLights(kPens[a], unsigned(k))) << a << " " << k;
    }
  }
  // Space to the vertical and F: its chart has no beamwidth panel (it has none at any frequency), so the rest
  // move up a slot; the marker goes with the vertical.
  press("F");
  press(" ");
  press("F");
  const int other = v.view.visiblePage;
  EXPECT_EQ(shadowRow(other, 10, 8, 12), "Take-off deg");
  EXPECT_EQ(shadowRow(other, 18, 28, 2), " 1");
  EXPECT_EQ(shadowRow(other, 19, 28, 2),
            "\x10"
            "2");
}

}  // namespace
}  // namespace lobeview::testing
