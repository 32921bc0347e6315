// Antennas with their own whole azimuth circle in the overlay, the difference view and the bearing cursor's
// read-out, beside a plot file (drawn and read as its cut and the cut's mirror image). The lopsided antenna is a
// measured file whose beam points to bearing 60 (clockwise from forward), on the half a plot file does not hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "control/bearing_cursor.h"
#include "control/command_loop.h"
#include "control/comparison_views.h"
#include "control/composition.h"
#include "control/file_reload.h"
#include "control/further_antennas.h"
#include "control/startup.h"
#include "control/viewer_fixture.h"
#include "control/whole_circle.h"
#include "display/key_codes.h"
#include "display/page_layout.h"
#include "draw/comparison_marks.h"
#include "draw/full_circle_trace.h"
#include "draw/plot_frame.h"
#include "import/pattern_input.h"
#include "support/named_cases.h"

namespace lobeview::testing {
namespace {

const std::string kRight = keys::extended(keys::kRight);
const std::string kLeft = keys::extended(keys::kLeft);
const std::string kHome = keys::extended(keys::kHome);
const std::string kDipole = "examples/dipole_20m_fs";
const std::string kYagi = "examples/yagi3_20m_fs";

// The measured gain at each bearing 0, 2, ..., 358: a 8 dBi beam along bearing 60, floored at -20 dBi.
std::vector<float> measuredGains() {
  std::vector<float> gains;
  for (int a = 0; a < 360; a += 2) {
    const double off = std::remainder(double(a) - 60.0, 360.0);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::max(-20.0, 8.0 - 3.0 * (off / 25.0) * (off / 25.0)));
    gains.push_back(std::strtof(text, nullptr));
  }
  return gains;
}

// The dipole plot file's azimuth gains in dBi (lines 5..95), 0..180 degrees.
std::vector<float> dipoleGains() {
  std::ifstream in(kDipole + ".plt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<float> gains;
  for (std::size_t i = 4; i < 95; ++i) gains.push_back(std::strtof(lines.at(i).c_str(), nullptr));
  return gains;
}

int fold(int bearing) { return bearing > 180 ? 360 - bearing : bearing; }

// Page 0 of a viewer started afresh on fileName (any format the viewer opens) after keys: what a file read again
// must be drawn as.
PageBytes pageOfAFreshStart(const std::string& fileName, const std::vector<std::string>& keys) {
  StringConsole console;
  NullDriver driver;
  Viewer fresh{console};
  fresh.surface.attachDriver(&driver);
  fresh.finder.convertedInput = patternConvertedInput({}, {});
  startToFirstPlot(fresh, fileName);
  for (const std::string& key : keys) dispatchKey(fresh, key);
  return fresh.surface.page(0);
}

std::uint64_t digest(const PageBytes& page) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::uint8_t b : page) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

class WholeCircleViews : public ViewerTest {
 protected:
  std::string measured;
  void SetUp() override {
    ViewerTest::SetUp();
    v.finder.convertedInput = patternConvertedInput({}, {});
    measured = dir + "/beam60.csv";
    std::ofstream out(measured);
    out << "Bearing (deg),Gain (dBi)\n";
    const std::vector<float> gains = measuredGains();
    for (std::size_t i = 0; i < gains.size(); ++i) {
      char line[48];
      std::snprintf(line, sizeof line, "%zu,%.2f\n", 2 * i, double(gains[i]));
      out << line;
    }
  }
  // The measured antenna first, the dipole's plot file second, the first on display.
  void startPair() {
    start(measured);
    script(typed(kDipole));
    press("A");
    press(" ");
    ASSERT_EQ(shownAntennaIndex(v), 0);
    ASSERT_TRUE(hasOwnCircle(v, 0));
    ASSERT_FALSE(hasOwnCircle(v, 1));
  }
};

struct DrawnCase {
  const char* name;
  std::string keys;  // after the pair is loaded
};

class WholeCircleOverlay : public WholeCircleViews, public ::testing::WithParamInterface<DrawnCase> {};

// The measured antenna is the stronger, so the overlay does not lower it: its solid trace there lights every pixel
// its whole circle lights drawn alone, on the polar and on the rectangular plot.
TEST_P(WholeCircleOverlay, HoldsEveryPixelOfTheWholeCircle) {
  startPair();
  for (const char c : GetParam().keys) press(std::string(1, c));
  const PageBytes single = v.surface.page(v.view.visiblePage);  // the measured antenna's own plot
  press("O");
  ASSERT_TRUE(v.extras.overlay);
  ASSERT_EQ(overlayOffsets(v, false)[0], 0.0f);

  SurfaceAlone other(v, v.view);
  const DisplaySurface& alone = other.surface;
  drawFullCircleAzimuthTrace(other.plotter, v.view, wholeCircleOf(v, 0).relativeDb);
  // The trace's pixels that its own plot shows (the scale labels, written after it, blank a few), every one of
  // them lit in the overlay.
  int held = 0, missing = 0;
  for (int y = 0; y < kPageHeight; ++y)
    for (int x = 0; x < kPageWidth; ++x)
      if (alone.pixel(0, x, y) && (pageRow(single, y)[x / 8] >> (7 - x % 8) & 1)) {
        ++held;
        if (!v.surface.pixel(v.view.visiblePage, x, y)) ++missing;
      }
  EXPECT_GT(held, 300);
  EXPECT_EQ(missing, 0) << held;
}

INSTANTIATE_TEST_SUITE_P(Views, WholeCircleOverlay,
                         ::testing::Values(DrawnCase{"Polar", ""}, DrawnCase{"Rectangular", "P"}), CaseName());

// The pages as they are drawn: the overlay (polar, rectangular) and the difference view, each with the cursor.
TEST_F(WholeCircleViews, PagesAreAsDrawn) {
  startPair();
  const struct {
    const char* keys;
    const char* digest;
  } pages[] = {{"O", "41c8ebe85ccb6847"}, {"P", "028e5d3b42f1cfcb"}, {"D", "80a403de3c224ab1"}};
  press(kHome);
  for (int i = 0; i < 20; ++i) press(kRight);  // bearing 40
  for (const auto& page : pages) {
    press(page.keys);
    EXPECT_EQ(hex(digest(v.surface.page(v.view.visiblePage))), page.digest) << "after " << page.keys;
  }
}

// The legend gives the whole circle's peak (at bearing 60, beyond the plot file's half), and the forward bearing's
// label stands two blanks after the legend's "dBd".
TEST_F(WholeCircleViews, LegendGivesTheCirclesPeakAndKeepsClearOfTheForwardLabel) {
  startPair();
  press("O");
  const int page = v.view.visiblePage;
  EXPECT_EQ(shadowRow(page, 1, 1, 39), "1     Measurement   8.00 dBi   5.86 dBd");
  EXPECT_EQ(shadowRow(page, 1, 40, 5), "  0\xF8\x18");
}

TEST_F(WholeCircleViews, ForwardLabelKeepsTwoBlanksFromTheLegendOfPlotFiles) {
  start(kYagi);
  script(typed(kDipole));
  press("A");
  press("O");
  const int page = v.view.visiblePage;
  EXPECT_EQ(shadowRow(page, 1, 37, 8), "dBd  0\xF8\x18");
}

// The read-out at every bearing: the measured file's own gain there (and against its peak), the dipole's from its
// cut folded into 0..180; on the polar and the rectangular plot, alone and in the overlay. Each gain is, as every
// read-out has it, the gain against the peak plus the peak, a single: the file's value within a rounding.
TEST_F(WholeCircleViews, ReadOutGivesEachSourcesGainAtTheBearing) {
  startPair();
  const std::vector<float> measuredDbi = measuredGains(), dipoleDbi = dipoleGains();
  const float peak = 8.0f;
  for (const char* view : {"", "P"}) {
    press(view);
    for (int bearing = 0; bearing < 360; bearing += 2) {
      v.extras.cursorDegrees = static_cast<std::int16_t>(bearing);
      const float relative = static_cast<float>(double(measuredDbi[std::size_t(bearing / 2)]) - double(peak));
      const auto m = static_cast<float>(double(relative) + double(peak));
      ASSERT_NEAR(m, measuredDbi[std::size_t(bearing / 2)], 1e-5);
      char expected[128];
      std::snprintf(expected, sizeof expected, "Bearing %3d\xF8: %6.2f dBi %6.2f dB to peak", bearing, double(m),
                    double(relative));
      ASSERT_EQ(readOutLines(v, false), std::vector<std::string>{expected}) << bearing;
      const float dipoleRelative = v.second.azimuthGain[std::size_t(fold(bearing) / 2 + 1)];
      const auto d = static_cast<float>(double(dipoleRelative) + double(v.second.azimuthPeakDb));
      if (dipoleRelative < -99.0f) continue;  // the dipole's null, on the load's floor
      ASSERT_NEAR(d, dipoleDbi[std::size_t(fold(bearing) / 2)], 1e-4);
      std::snprintf(expected, sizeof expected, "%3d\xF8: 1 %5.1f %5.1f  2 %5.1f %5.1f %+5.1f", bearing, double(m),
                    double(relative), double(d), double(dipoleRelative), double(d) - double(m));
      const std::vector<std::string> many = readOutLines(v, true);
      ASSERT_EQ(many.size(), 1u);
      EXPECT_EQ(many[0], expected) << bearing;
    }
  }
}

// On the rectangular plot the cursor goes all round (Left from forward is bearing 358) and stands at its bearing on
// the whole circle's frame, where a step draws what a composition would.
TEST_F(WholeCircleViews, CursorGoesAllRoundTheRectangularPlot) {
  startPair();
  press("P");
  press(kHome);
  press(kLeft);
  EXPECT_EQ(v.extras.cursorDegrees, 358);
  for (int i = 0; i < 31; ++i) press(kRight);  // bearing 60
  ASSERT_EQ(v.extras.cursorDegrees, 60);
  const int page = v.view.visiblePage;
  const int column = v.surface.mapX(bearingCursorX(60, true));
  EXPECT_EQ(column, v.surface.mapX(120.0f));
  int lit = 0;
  for (int y = v.plotter.frame.top; y <= v.plotter.frame.bottom; ++y) lit += v.surface.pixel(page, column, y) ? 1 : 0;
  EXPECT_GT(lit, (v.plotter.frame.bottom - v.plotter.frame.top) * 9 / 10);
  const PageBytes stepped = v.surface.page(page);
  composePlot(v);
  EXPECT_EQ(v.surface.page(page), stepped);
}

// The difference over the whole circle: the dipole's gain (its cut mirrored) minus the measured one's at every
// column of the whole circle's frame, not drawn where either, against the strongest peak, is under the cutoff.
TEST_F(WholeCircleViews, DifferenceGoesAllRound) {
  startPair();
  const std::vector<float> measuredDbi = measuredGains(), dipoleDbi = dipoleGains();
  const float dipolePeak = *std::max_element(dipoleDbi.begin(), dipoleDbi.end());
  const CircleDifference difference = circleDifferenceToFirst(v, 1);
  int drawn = 0;
  for (int j = 0; j <= kCircleSamples; ++j) {
    const int bearing = (2 * j - 180 + 360) % 360;
    const float m = measuredDbi[std::size_t(bearing / 2)], d = dipoleDbi[std::size_t(fold(bearing) / 2)];
    const float dipoleShown = std::max(d - dipolePeak, -100.0f) - (8.0f - dipolePeak);
    if (dipoleShown < v.view.cutoffDb) {
      EXPECT_TRUE(std::isnan(difference[std::size_t(j)])) << j;
      continue;
    }
    ++drawn;
    EXPECT_NEAR(difference[std::size_t(j)], d - m, 1e-4) << "column " << j << ", bearing " << bearing;
  }
  EXPECT_GT(drawn, 170);
  press("D");
  ASSERT_TRUE(v.extras.difference);
  // The whole circle's bearing line under the frame.
  EXPECT_EQ(shadowRow(v.view.visiblePage, 23, 1, 16), "Azim\x10      -140\xF8");
}

// Relative gain (N) holds each antenna against the peak it is shown with: the measured one's circle peaks at
// 8.00 dBi (its plot file's half only at -9.28), so of the two the dipole is lowered; a third antenna, stronger,
// lowers the measured one by the difference to the circle's peak.
TEST_F(WholeCircleViews, RelativeGainTakesTheWholeCirclesPeak) {
  startPair();
  press("N");
  EXPECT_EQ(azimuthOffsetOf(v, 0), 0.0f);
  EXPECT_EQ(azimuthOffsetOf(v, 1), static_cast<float>(8.0 - double(v.second.azimuthPeakDb)));
  script(typed(kYagi));
  press("+");
  ASSERT_EQ(v.antennaCount, 3);
  const float yagi = storedAntenna(v, 2).azimuthPeakDb;
  EXPECT_EQ(azimuthOffsetOf(v, 0), static_cast<float>(double(yagi) - 8.0));
  EXPECT_EQ(azimuthOffsetOf(v, 2), 0.0f);
}

// A measured file written again with its beam on the other side (bearing 300) is drawn from its new circle: the
// page is the one a viewer started on the new file shows.
TEST_F(WholeCircleViews, AFileReadAgainIsDrawnFromItsNewCircle) {
  ScriptedWatch watch;
  followFilesOnDisk(v, watch, driver);
  start(measured);
  press("P");
  const PageBytes before = v.surface.page(0);
  {
    std::ofstream out(measured);
    out << "Bearing (deg),Gain (dBi)\n";
    const std::vector<float> gains = measuredGains();
    for (std::size_t i = 0; i < gains.size(); ++i) {
      char line[48];
      std::snprintf(line, sizeof line, "%zu,%.2f\n", (360 - 2 * i) % 360, double(gains[i]));
      out << line;
    }
  }
  watch.changed = {measured};
  ASSERT_TRUE(reloadChangedFiles(v));
  EXPECT_NE(v.surface.page(0), before);

  EXPECT_EQ(pageOfAFreshStart(measured, {"P"}), v.surface.page(0));
}

}  // namespace
}  // namespace lobeview::testing

namespace lobeview::testing {
namespace {

// An MSI/Planet file whose vertical pattern has its beam 60 degrees below the forward horizon (300 from it, counted
// over the zenith) and whose horizontal pattern is round: its whole elevation circle is drawn and read as it is.
class ElevationCircleViews : public ViewerTest {
 protected:
  std::string file;
  // The file's loss below its 10 dBi peak at an angle from the forward horizon, as the file writes it (0.01 dB).
  static float lossAt(int degrees) {
    const double off = std::remainder(double(degrees) - 300.0, 360.0);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::min(40.0, 12.0 * (off / 60.0) * (off / 60.0)));
    return std::strtof(text, nullptr);
  }
  void SetUp() override {
    ViewerTest::SetUp();
    v.finder.convertedInput = patternConvertedInput({}, {});
    file = dir + "/downward.msi";
    write(0);
  }
  // The file, its vertical pattern turned by turn degrees (counter-clockwise, seen with forward to the right).
  void write(int turn) {
    std::ofstream out(file);
    out << "NAME Downward beam\r\nFREQUENCY 435\r\nGAIN 10 dBi\r\nHORIZONTAL 360\r\n";
    for (int a = 0; a < 360; ++a) out << a << " 0\r\n";
    // Vertical angles count down from the forward horizon.
    out << "VERTICAL 360\r\n";
    for (int a = 0; a < 360; ++a) out << a << " " << lossAt((720 - a - turn) % 360) << "\r\n";
  }
  // The dipole's plot file second, the file first and on display in the elevation view.
  void startPair() {
    start(file);
    script(typed(kDipole));
    press("A");
    press(" ");
    press("\r");
    ASSERT_EQ(shownAntennaIndex(v), 0);
  }
};

// The read-out at every angle of the cursor, which goes all round on the polar and the rectangular elevation plot:
// the file's gain there, below the horizon too, where the plot file's mirrored half holds the gain above it.
TEST_F(ElevationCircleViews, ReadOutGivesTheGainBelowTheHorizon) {
  start(file);
  press("\r");
  ASSERT_NE(v.view.elevationView, kFalse);
  ASSERT_TRUE(hasOwnCircle(v, 0, true));
  ASSERT_FALSE(hasOwnCircle(v, 0, false));
  for (const char* view : {"", "P"}) {
    press(view);
    press(kHome);
    press(kLeft);
    EXPECT_EQ(v.extras.cursorDegrees, 358) << "view '" << view << "'";
    for (int degrees = 0; degrees < 360; degrees += 2) {
      v.extras.cursorDegrees = static_cast<std::int16_t>(degrees);
      const auto relative = static_cast<float>(0.0 - double(lossAt(degrees)));
      char expected[128];
      std::snprintf(expected, sizeof expected, "Bearing %3d\xF8: %6.2f dBi %6.2f dB to peak", degrees,
                    double(static_cast<float>(double(relative) + 10.0)), double(relative));
      ASSERT_EQ(readOutLines(v, false), std::vector<std::string>{expected}) << degrees << " view '" << view << "'";
    }
  }
  // The rectangular plot's angles run from -180 to 180 from the forward horizon, the upper half on the right.
  EXPECT_EQ(shadowRow(v.view.visiblePage, 23, 1, 16), "Elev\x10      -140\xF8");
}

// The overlay of the file and the dipole's plot file draws the whole elevation circle in the file's pen, on the
// polar and the rectangular plot; the dipole stays its mirrored half. Its pages and the difference view's, each
// with the cursor, as drawn.
TEST_F(ElevationCircleViews, OverlayAndDifferenceDrawTheWholeCircle) {
  startPair();
  for (const char* view : {"", "P"}) {
    press(view);
    // The file is the stronger: the overlay does not lower it, and its trace lights every pixel its own plot shows
    // of its whole circle drawn alone (the scale labels, written after it, blank a few).
    const PageBytes single = v.surface.page(v.view.visiblePage);
    press("O");
    ASSERT_TRUE(v.extras.overlay);
    ASSERT_EQ(overlayOffsets(v, true)[0], 0.0f);
    SurfaceAlone other(v, v.view);
    drawFullCircleElevationTrace(other.plotter, v.view, wholeCircleOf(v, 0, true).relativeDb);
    int held = 0, missing = 0;
    for (int y = 0; y < kPageHeight; ++y)
      for (int x = 0; x < kPageWidth; ++x)
        if (other.surface.pixel(0, x, y) && (pageRow(single, y)[x / 8] >> (7 - x % 8) & 1)) {
          ++held;
          if (!v.surface.pixel(v.view.visiblePage, x, y)) ++missing;
        }
    EXPECT_GT(held, 300) << "view '" << view << "'";
    EXPECT_EQ(missing, 0) << held << " view '" << view << "'";
    press("O");
  }
  press("P");
  press("O");
  const struct {
    const char* keys;
    const char* digest;
  } pages[] = {{"", "4c843c7689e5e2b2"}, {"P", "1d5fedc4f7c34c40"}, {"D", "fdb50409b41993a9"}};
  press(kHome);
  for (int i = 0; i < 140; ++i) press(kRight);  // 280 degrees, below the horizon
  for (const auto& page : pages) {
    press(page.keys);
    EXPECT_EQ(hex(digest(v.surface.page(v.view.visiblePage))), page.digest) << "after '" << page.keys << "'";
  }
}

// Relative gain (N) holds each antenna against the elevation peak it is shown with: the file's circle peaks at
// 10 dBi below the horizon (its upper half only at -2 dBi), so the dipole is lowered and the file is not.
TEST_F(ElevationCircleViews, RelativeGainTakesTheWholeCirclesPeak) {
  startPair();
  press("N");
  EXPECT_EQ(elevationOffsetOf(v, 0), 0.0f);
  EXPECT_EQ(elevationOffsetOf(v, 1), static_cast<float>(10.0 - double(v.second.elevationPeakDb)));
}

// The file written again with its beam turned to 240 degrees is drawn from its new circle: the page is the one a
// viewer started on the new file shows.
TEST_F(ElevationCircleViews, AFileReadAgainIsDrawnFromItsNewCircle) {
  ScriptedWatch watch;
  followFilesOnDisk(v, watch, driver);
  start(file);
  press("\r");
  press("P");
  const PageBytes before = v.surface.page(0);
  write(-60);
  watch.changed = {file};
  ASSERT_TRUE(reloadChangedFiles(v));
  EXPECT_NE(v.surface.page(0), before);

  EXPECT_EQ(pageOfAFreshStart(file, {"\r", "P"}), v.surface.page(0));
}

}  // namespace
}  // namespace lobeview::testing
