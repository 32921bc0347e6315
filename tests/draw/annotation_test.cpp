// The title and gain annotation, through the text shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/draw_fixture.h"
#include "draw/plot_drawing.h"

namespace lobeview::testing {
namespace {

// Each test first calls polarPlot() or rectangularPlot(), then overwrites the fields it is about,
// then calls drawAnnotation. The order matters, because both helpers end in setTexts(), which
// would wipe an earlier change.
class AnnotationTest : public DrawTest {
 protected:
  void polarPlot() {
    polar(true);
    setTexts();
  }
  void rectangularPlot() {
    rectangular(-50.0f);
    setTexts();
  }
  void setTexts() {
    AntennaPlot& w = v.working;
    w.headerLine1 = "Title";
    w.headerLine2 = "";
    w.headerLine3 = "";
    w.headerLine4 = "Cap";
    w.elevationHeader = "Elevation caption";
    w.azimuthPeakLabel = "Forward";
    w.elevationPeakLabel = "Maximum";
    // The annotation prints dBd, 2.14 below the stored figure: 7.44 - 2.14 = 5.30 here, and 0 -
    // 2.14 = -2.14 for the elevation peak.
    w.azimuthPeakDb = 7.44f;  // 5.30 dBd
    w.elevationPeakDb = 0.0f;
  }
};

struct TitleCase {
  const char* name;
  std::string title;
  std::vector<std::string> rows;  // rows 1, 2, ... as written; the rows after them stay empty
};

class PolarTitleTest : public AnnotationTest, public ::testing::WithParamInterface<TitleCase> {};

// A title of up to 29 characters stays whole on row 1. A longer one is cut at the last blank that
// fits, and that blank is dropped; with no blank to cut at, the character at the limit is lost
// instead.
TEST_P(PolarTitleTest, TitleIsWrappedBesideTheCircle) {
  const TitleCase& c = GetParam();
  polarPlot();
  v.working.headerLine1 = c.title;
  drawAnnotation(v.plotter, v.view, v.working);
  for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(rowText(static_cast<int>(i) + 1), c.rows[i]) << i + 1;
  // The check stops at row 22 because the caption stands on row 23 and the peak line on row 24.
  for (int row = static_cast<int>(c.rows.size()) + 1; row <= 22; ++row) EXPECT_EQ(rowText(row), "") << row;
}

// In cut30AtLastBlank the last blank among the first 29 characters is the 28th, so row 1 takes 27
// characters. In fourRows rows 1 and 2 both break at a blank in position 25, but row 3 breaks at
// position 20 although position 25 is blank too: the limit shrinks again on that row.
INSTANTIATE_TEST_SUITE_P(
    Titles, PolarTitleTest,
    ::testing::Values(
        TitleCase{"whole29", "Three element Yagi at 12 m up", {"Three element Yagi at 12 m up"}},
        TitleCase{"cut30AtLastBlank", "Three element Yagi at 12 m, up", {"Three element Yagi at 12 m,", "up"}},
        // No blank in the first 29: characters 1 to 28, the 29th is lost, the rest on row 2.
        TitleCase{"noBlank35", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01", "345678"}},
        // The only blank at position 1: an empty first row; the remainder is cut again at 25 characters.
        TitleCase{"blankAtOne", " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", {"", "ABCDEFGHIJKLMNOPQRSTUVWX", "Z0123"}},
        TitleCase{"fourRows",
                  "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp",
                  {"aaaa bbbb cccc dddd eeee", "ffff gggg hhhh iiii jjjj", "kkkk llll mmmm nnnn", "oooo pppp"}}),
    CaseName());

TEST_F(AnnotationTest, PolarCornersAndPeakLine) {
  polarPlot();
  v.working.headerLine2 = "Over average ground, 1 m";  // 24 characters
  v.working.headerLine3 = "14.150 MHz";
  drawAnnotation(v.plotter, v.view, v.working);
  EXPECT_EQ(cells(1, 63, 18), "Over average groun");
  EXPECT_EQ(v.working.headerLine2, "Over average groun");  // shortened in place
  EXPECT_EQ(rowText(24), "Forward Gain   5.30 dBd" + std::string(39, ' ') + "14.150 MHz");
  EXPECT_EQ(rowText(23), "Cap");
  EXPECT_EQ(v.surface.cursorRow(), 24);
  EXPECT_EQ(v.surface.cursorColumn(), 1);
}

TEST_F(AnnotationTest, PolarElevationViewUsesTheElevationFields) {
  polarPlot();
  v.view.elevationView = kTrue;
  drawAnnotation(v.plotter, v.view, v.working);
  EXPECT_EQ(rowText(23), "Elevation caption");
  EXPECT_EQ(rowText(24), "Maximum Gain  -2.14 dBd");
}

// The gain field is six characters wide. -98.36 - 2.14 = -100.50 needs seven, so the number is
// printed in full behind a "%" and the rest of the line moves right.
TEST_F(AnnotationTest, PolarGainBelowMinus99Point995DbdOverflows) {
  polarPlot();
  v.working.azimuthPeakDb = -98.36f;
  drawAnnotation(v.plotter, v.view, v.working);
  EXPECT_EQ(rowText(24), "Forward Gain %-100.50 dBd");
}

TEST_F(AnnotationTest, PolarLongHeaderLine3ShowsWhatTheCornerHoldsAndScrollsNothing) {
  polarPlot();
  v.working.headerLine3 = "14.150 MHz, 7.64 m boom";  // 23 characters: more than columns 63 to 80 hold
  drawAnnotation(v.plotter, v.view, v.working);
  EXPECT_EQ(rowText(1), "Title");  // nothing scrolled: the title stays on row 1
  EXPECT_EQ(rowText(24), "Forward Gain   5.30 dBd" + std::string(39, ' ') + "14.150 MHz, 7.64 m");
  EXPECT_EQ(rowText(23), "Cap");
  EXPECT_EQ(v.working.headerLine3, "14.150 MHz, 7.64 m boom");  // the record keeps the whole line
}

// The expected columns follow 43 - length / 2, a half going to the even neighbour, moved left
// where the title would pass column 80. Length 11 gives 37.5, so 38; length 13 gives 36.5, so 36;
// length 78 gives 4, which would end in column 81, so 3.
struct RectTitleCase {
  int length;
  int column;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RectTitleCase.
void PrintTo(const RectTitleCase& c, std::ostream* out) { *out << "length " << c.length; }

class RectTitleTest : public AnnotationTest, public ::testing::WithParamInterface<RectTitleCase> {};

TEST_P(RectTitleTest, TitleIsCentredOverTheFrame) {
  const RectTitleCase& c = GetParam();
  rectangularPlot();
  std::string title;
  // Running letters make a title shifted by a column, or cut at the wrong end, fail the
  // comparison.
  for (int i = 0; i < c.length; ++i) title += static_cast<char>('a' + i % 26);
  v.working.headerLine1 = title;
  drawAnnotation(v.plotter, v.view, v.working);
  const int shown = std::min(c.length, 80);
  EXPECT_EQ(cells(1, c.column, shown), title.substr(0, shown));
  // A zero cell was never written, so the title neither starts earlier nor is padded with blanks.
  // The same holds on its right, where that column exists.
  if (c.column > 1) {
    EXPECT_EQ(cells(1, c.column - 1, 1), std::string(1, '\0'));
  }
  if (c.column + shown <= 80) {
    EXPECT_EQ(cells(1, c.column + shown, 1), std::string(1, '\0'));
  }
  EXPECT_EQ(rowText(2), "");
}

INSTANTIATE_TEST_SUITE_P(Lengths, RectTitleTest,
                         ::testing::Values(RectTitleCase{10, 38}, RectTitleCase{11, 38}, RectTitleCase{13, 36},
                                           RectTitleCase{40, 23}, RectTitleCase{76, 5}, RectTitleCase{77, 4},
                                           RectTitleCase{78, 3}, RectTitleCase{80, 1},
                                           // Wider than the screen: its first 80 characters.
                                           RectTitleCase{95, 1}),
                         [](const auto& info) { return "length" + std::to_string(info.param.length); });

TEST_F(AnnotationTest, RectangularEmptyTitleWritesNothing) {
  rectangularPlot();
  v.working.headerLine1 = "";
  drawAnnotation(v.plotter, v.view, v.working);
  EXPECT_EQ(rowText(1), "");
}

// column and line describe row 24 as drawn, trailing separator included; shortenedHeaderLine2 is
// what must remain in the working record afterwards.
struct LeadInCase {
  const char* name;
  std::string caption;
  std::string headerLine3;
  std::string headerLine2;
  int column;
  std::string line;
  std::string shortenedHeaderLine2;
};

class RectLeadInTest : public AnnotationTest, public ::testing::WithParamInterface<LeadInCase> {};

TEST_P(RectLeadInTest, PeakLineIsCentredAndFitsRow24) {
  const LeadInCase& c = GetParam();
  rectangularPlot();
  v.working.headerLine4 = c.caption;
  v.working.headerLine3 = c.headerLine3;
  v.working.headerLine2 = c.headerLine2;
  drawAnnotation(v.plotter, v.view, v.working);
  EXPECT_EQ(cells(24, c.column, static_cast<int>(c.line.size())), c.line);
  if (c.column > 1) {
    EXPECT_EQ(cells(24, c.column - 1, 1), std::string(1, '\0'));
  }
  const int end = c.column + static_cast<int>(c.line.size());
  if (end <= 80) {
    EXPECT_EQ(cells(24, end, 1), std::string(1, '\0'));
  }
  EXPECT_EQ(v.working.headerLine2, c.shortenedHeaderLine2);
  // Nothing scrolled: the title is still on row 1, from round(40.5) = 40.
  EXPECT_EQ(cells(1, 40, 5), "Title");
}

const std::string kCaption48 = "Azimuth pattern at 10 degrees above the horizon.";  // 48 characters
const std::string k30 = "abcdefghijklmnopqrstuvwxyz0123";

INSTANTIATE_TEST_SUITE_P(
    LeadIns, RectLeadInTest,
    ::testing::Values(
        // 19 + 10 + 26 = 55 characters from round(15.5) = 16, the half going to the even neighbour.
        LeadInCase{"centredOddLength", "Azimuth", "14 MHz", "Free space", 16,
                   "Azimuth \xB0 14 MHz \xB0 Forward gain   5.30 dBd \xB0 Free space", "Free space"},
        // A lead-in of 44 characters leaves 10 of header line 2.
        LeadInCase{"headerLine2Shortened", "Azimuth pattern, elevation 0", "14.150 MHz", "Free space, no ground", 1,
                   "Azimuth pattern, elevation 0 \xB0 14.150 MHz \xB0 Forward gain   5.30 dBd \xB0 Free space",
                   "Free space"},
        // A lead-in of 54 characters leaves nothing of header line 2.
        LeadInCase{"leadIn54", kCaption48, "", "Free space", 1,
                   kCaption48 + " \xB0  \xB0 Forward gain   5.30 dBd \xB0 ", ""},
        // Longer lead-ins: header line 3 gives way first, then the caption.
        LeadInCase{"headerLine3Shortened", k30, k30, "Free space", 1,
                   k30 + " \xB0 " + k30.substr(0, 18) + " \xB0 Forward gain   5.30 dBd \xB0 ", ""},
        LeadInCase{"captionShortened", kCaption48 + "xy", "14 MHz", "Free space", 1,
                   kCaption48 + " \xB0  \xB0 Forward gain   5.30 dBd \xB0 ", ""}),
    CaseName());

TEST_F(AnnotationTest, RectangularGainBelowMinus99Point995DbdOverflows) {
  rectangularPlot();
  v.working.headerLine4 = "Az";
  v.working.azimuthPeakDb = -98.36f;
  drawAnnotation(v.plotter, v.view, v.working);
  // T = 8 + 0 + 26 = 34 puts the line at column 26; the "%" and the third digit make it two longer.
  EXPECT_EQ(cells(24, 26, 36), "Az \xB0  \xB0 Forward gain %-100.50 dBd \xB0 ");
  // Centring on the 36 characters really written would give 43 - 18 = 25. This cell being
  // unwritten shows that the column comes from the nominal length.
  EXPECT_EQ(cells(24, 25, 1), std::string(1, '\0'));
}

TEST_F(AnnotationTest, RectangularElevationView) {
  rectangularPlot();
  v.view.elevationView = kTrue;
  v.working.headerLine3 = "h3";
  drawAnnotation(v.plotter, v.view, v.working);
  // 17 + 6 + 2 + 26 = 51 characters: from column round(17.5) = 18.
  EXPECT_EQ(cells(24, 18, 51), "Elevation caption \xB0 h3 \xB0 Maximum gain  -2.14 dBd \xB0 ");
}

}  // namespace
}  // namespace lobeview::testing
