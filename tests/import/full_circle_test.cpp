// Full-circle cuts in the viewer, from real nec2c runs: an inverted L whose horizontal arm runs along +Y has, at its
// take-off angle, more gain toward phi 270 (-2.89 dBi) than toward phi 90 (-4.05 dBi), and phi 270 is right of
// forward seen from above; its mirror image (the arm along -Y) has it left. Each is drawn as it is, all 360 degrees,
// while the plot file --from-nec writes of it (half a turn, mirrored) is drawn as it always was; and a lobe across the
// 0/360 seam has its own width. Likewise the whole elevation circle of a dipole tilted in free space, whose half
// below the horizon is not the mirror image of the one above.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "display/page_layout.h"
#include "import/pattern_writers.h"
#include "report/report.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

bool lit(const PageBytes& page, int x, int y) { return (pageRow(page, y)[x / 8] >> (7 - x % 8)) & 1; }

// The page shown after the keys, from a headless run of lobeview on the file in the working directory.
PageBytes shownPage(const std::string& file, const std::string& keys) {
  const std::string command = std::string(LOBEVIEW_BINARY) + " --driver=headless --keys='" + keys +
                              "' --dump=pages.bin '" + file + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string bytes = testing::readFileBytes("pages.bin");
  PageBytes page{};
  if (bytes.size() == 2 * std::size_t(kPageBytes)) std::copy_n(bytes.begin(), kPageBytes, page.begin());
  return page;
}

// The topmost lit pixel of a column of the rectangular frame (rows 21..301): the trace, where no grid dot stands.
int topOfTrace(const PageBytes& page, int column) {
  for (int y = 21; y <= 301; ++y)
    if (lit(page, column, y)) return y;
  return 302;
}

// The rectangular frame's column of a bearing on a full-circle plot: world x (bearing + 180) / 2 over 0..180.
int columnOfBearing(int bearing) { return 58 + int(std::lround((bearing + 180) / 2.0 * 639.0 / 180.0)); }

class FullCircle : public ::testing::Test {
 protected:
  testing::ScratchWorkingDirectory scratch;
  void runNec(const std::string& deck, const std::string& output, const std::string& decks = "tests/report/decks/") {
    const std::string command =
        "nec2c -i '" + testing::sourcePath(decks + deck) + "' -o '" + output + "' > /dev/null 2>&1";
    (void)std::system(command.c_str());
  }
  void runNecConverted(const std::string& output, const std::string& plot) {
    const std::string command =
        std::string(LOBEVIEW_BINARY) + " --from-nec " + output + " --output=" + plot + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
};

TEST_F(FullCircle, EachIsDrawnAsItIsAndTheMirrorImageOpposite) {
  runNec("invl_80m_gnd.nec", "invl.out");
  runNec("invl_80m_gnd_mirrored.nec", "mirrored.out");
  // The polar plot of the full circle is not the plot file's mirrored one.
  runNecConverted("invl.out", "invl.plt");
  EXPECT_NE(shownPage("invl.out", ""), shownPage("invl.plt", ""));
  const PageBytes plusY = shownPage("invl.out", "P");
  const PageBytes minusY = shownPage("mirrored.out", "P");
  // Bearing 90 (right) is phi 270, a bearing of -90 (left) phi 90: a higher trace is a smaller row.
  const int left = columnOfBearing(-90), right = columnOfBearing(90);
  EXPECT_GT(topOfTrace(plusY, left), topOfTrace(plusY, right));
  EXPECT_LT(topOfTrace(minusY, left), topOfTrace(minusY, right));
  // Seen from above the two are mirror images: the trace at each bearing of one is the trace at minus that bearing
  // of the other (within a pixel row of rounding).
  for (int bearing = -170; bearing <= 170; bearing += 20)
    EXPECT_NEAR(topOfTrace(plusY, columnOfBearing(bearing)), topOfTrace(minusY, columnOfBearing(-bearing)), 1)
        << "bearing " << bearing;
}

TEST_F(FullCircle, APlotFileOfTheSamePatternIsDrawnAsItAlwaysWas) {
  runNec("invl_80m_gnd.nec", "invl.out");
  runNecConverted("invl.out", "invl.plt");
  const PageBytes circle = shownPage("invl.out", "");
  const PageBytes half = shownPage("invl.plt", "");
  EXPECT_NE(circle, half);
  // The plot file's polar trace is the mirrored half: at the centre row it reaches as far left as right.
  auto extent = [](const PageBytes& page, int direction) {
    int reach = 0;
    for (int d = 1; d < 265; ++d)
      if (lit(page, 368 + direction * d, 174)) reach = d;
    return reach;
  };
  EXPECT_EQ(extent(half, -1), extent(half, 1));
}

// A measured lobe across the seam: peak at bearing 0, the -3 dB points at 340 and 20 degrees.
TEST_F(FullCircle, ALobeAcrossTheSeamHasItsOwnWidth) {
  std::string text = "Bearing (deg),Gain (dBi)\n";
  for (int a = 0; a < 360; a += 2) {
    const double off = std::remainder(double(a) - 10.0, 360.0);  // the lobe's axis 10 degrees clockwise
    char line[64];
    std::snprintf(line, sizeof line, "%d,%.3f\n", a, std::max(-30.0, 6.0 - 3.0 * (off / 20.0) * (off / 20.0)));
    text += line;
  }
  testing::writeFile("seam.csv", text);
  std::ostringstream out, err;
  runReport({"seam.csv"}, ReportFormat::csv, out, err);
  const std::string csv = out.str();
  // The whole circle's half-power width is the lobe's 40 degrees, not the 320 on the other side of the seam.
  EXPECT_NE(csv.find(",40.00,"), std::string::npos) << csv << err.str();
  EXPECT_NE(err.str().find("seam.csv: the azimuth pattern is not symmetric"), std::string::npos) << err.str();
}

// A sweep of lopsided patterns (an FF Tab file of two frequencies, the beam 30 degrees one side of forward at the
// first and the other side at the second, the elevation circle turned back to front): PgDn shows the second
// frequency's own whole circles, the page that --frequency gives for it, not the first's circles again.
TEST_F(FullCircle, ASweepStepShowsEachFrequencysOwnCircle) {
  testing::TestAntenna first = testing::lopsidedAntenna();
  testing::TestAntenna second = first;
  second.azimuth = [azimuth = first.azimuth](double bearing) { return azimuth(-bearing); };
  // And its elevation circle turned back to front, its sag below the horizon kept.
  second.elevation = [elevation = first.elevation](double up) { return elevation(180.0 - up); };
  second.frequencyMHz = 14.35;
  const std::string later = testing::writeFfTab(second);
  testing::writeFile("sweep.txt", testing::writeFfTab(first) + later.substr(later.find(" Frequency")));
  for (const char* view : {"", "P", "{Enter}", "P{Enter}"}) {
    const PageBytes stepped = shownPage("sweep.txt", std::string(view) + "{PgDn}");
    const std::string command = std::string(LOBEVIEW_BINARY) + " --driver=headless --frequency=14.35 --keys='" + view +
                                "' --dump=pages.bin sweep.txt > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = testing::readFileBytes("pages.bin");
    ASSERT_EQ(bytes.size(), 2 * std::size_t(kPageBytes));
    PageBytes asked{};
    std::copy_n(bytes.begin(), kPageBytes, asked.begin());
    EXPECT_EQ(stepped, asked) << "view '" << view << "'";
    EXPECT_NE(stepped, shownPage("sweep.txt", view)) << "view '" << view << "'";
  }
}

// The elevation plot's page of a headless run, and the rectangular frame's column of an angle from the forward
// horizon on the whole elevation circle's frame (world x (angle + 180) / 2, the upper half on the right).
PageBytes elevationPage(const std::string& file, const std::string& keys) { return shownPage(file, "{Enter}" + keys); }
int columnOfElevation(int degrees) { return columnOfBearing(degrees); }

// The dipole tilted 30 degrees up toward forward has its lobes across the wire at 120 and 300 (-60) degrees from the
// forward horizon and its nulls along it at 30 and 210 (-150); tilted down, the mirror image about the horizon.
TEST_F(FullCircle, AnElevationCircleIsDrawnAsItIsAndTheMirrorImageOpposite) {
  runNec("tilted_dipole_fs.nec", "up.out", "tests/import/decks/");
  runNec("tilted_dipole_fs_mirrored.nec", "down.out", "tests/import/decks/");
  const PageBytes up = elevationPage("up.out", "P"), down = elevationPage("down.out", "P");
  // Below the horizon, forward: the lobe at -60 is the real one, and at -30, where the mirror image of the upper
  // half has the null of 30, the trace stands high; the nulls at 30 and -150 reach the bottom of the frame.
  EXPECT_LT(topOfTrace(up, columnOfElevation(-60)), 40);
  EXPECT_LT(topOfTrace(up, columnOfElevation(-30)), 150);
  for (const int null : {30, -150}) EXPECT_GT(topOfTrace(up, columnOfElevation(null)), 250) << null;
  // The two are mirror images about the horizon: the trace at each angle of one is the trace at minus that angle of
  // the other (within a pixel row of rounding).
  for (int degrees = -170; degrees <= 170; degrees += 20)
    EXPECT_NEAR(topOfTrace(up, columnOfElevation(degrees)), topOfTrace(down, columnOfElevation(-degrees)), 1)
        << "elevation " << degrees;
  // Polar: the upper half is the plot file's, the lower half is not its mirror image.
  runNecConverted("up.out", "up.plt");
  const PageBytes circle = elevationPage("up.out", ""), half = elevationPage("up.plt", "");
  auto rowsEqual = [](const PageBytes& a, const PageBytes& b, int from, int to) {
    for (int y = from; y < to; ++y)
      if (!std::equal(pageRow(a, y), pageRow(a, y) + pixel_mapping::kRowBytes, pageRow(b, y))) return false;
    return true;
  };
  EXPECT_TRUE(rowsEqual(circle, half, 0, 160));
  EXPECT_FALSE(rowsEqual(circle, half, 190, 300));
}

// Sources whose elevation plot stays as it is: a dipole in free space whose whole vertical circle is symmetric
// about the horizon, and the tilted dipole over ground (no pattern below the horizon); each drawn as the plot file
// --from-nec writes of it, polar and rectangular.
TEST_F(FullCircle, ASymmetricOrGroundedElevationIsDrawnAsItsPlotFile) {
  for (const char* deck : {"dipole_fs_round", "tilted_dipole_gnd"}) {
    const std::string run = deck;
    runNec(run + ".nec", run + ".out", "tests/import/decks/");
    runNecConverted(run + ".out", run + ".plt");
    for (const char* view : {"", "P"})
      EXPECT_EQ(elevationPage(run + ".out", view), elevationPage(run + ".plt", view))
          << deck << " view '" << view << "'";
  }
}

}  // namespace
}  // namespace lobeview
