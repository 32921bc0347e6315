// The plot-file loader: parsing a whole file, deriving the file name from a reply, opening, and the two failures.
#include "plotfile/loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "control/viewer.h"
#include "plotfile/plotfile_fixture.h"
#include "plotfile/text_reader.h"

namespace lobeview {
namespace {

using namespace std::string_literals;
using testing::fallingCut;
using testing::PlotSource;
using testing::valueLines;

// What a load must not touch when the file has no elevation block.
AntennaPlot sentinelRecord() {
  // Values that differ from what the test files would give, so an elevation field that a parse
  // wrongly writes or resets shows up.
  AntennaPlot plot;
  plot.elevationHeader = "old elevation";
  plot.elevationPeakLabel = "old label";
  plot.elevationPeakDb = 42.0f;
  plot.elevationGain.fill(-7.25f);
  return plot;
}

// Without an elevation block the header is emptied, while label, peak and gains keep what the
// record held before. The empty header is thus the sign that the file had no elevation cut.
void expectSentinelElevation(const AntennaPlot& p) {
  EXPECT_EQ(p.elevationHeader, "");
  EXPECT_EQ(p.elevationPeakLabel, "old label");
  EXPECT_EQ(p.elevationPeakDb, 42.0f);
  for (int i = 1; i <= kCutPoints; ++i) EXPECT_EQ(p.elevationGain[i], -7.25f) << i;
}

// Keeps the default headers and elevation block and replaces the azimuth text, which must bring
// its own line ends.
PlotSource withAzimuth(std::string azimuth) {
  PlotSource s;
  s.azimuth = std::move(azimuth);
  return s;
}
PlotSource withoutElevation() {
  PlotSource s;
  // Resetting the header drops the whole block, values included. An empty string would instead
  // write an empty header line followed by the values.
  s.elevationHeader.reset();
  return s;
}
std::vector<float> cutWith(std::vector<float> values, int index, float value) {
  // `index` counts from 1, like the points of a cut; the vector is a copy, so calls can be nested
  // to change several points.
  values[index - 1] = value;
  return values;
}
std::string repeated(const std::string& item, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += item;
  return text;
}

// Each case is a whole file as text plus the check to run on the loaded record.
struct ParseCase {
  const char* name;
  std::string text;
  std::function<void(const AntennaPlot&)> check;  // empty: the file must fail with a read failure
};

class ParsePlotFile : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePlotFile, LoadsOrFails) {
  const ParseCase& c = GetParam();
  // Starting from the marked record lets the same test prove what a load leaves alone and that a
  // failure changes nothing.
  AntennaPlot plot = sentinelRecord();
  if (!c.check) {
    const AntennaPlot before = plot;
    // Some of these files fail late, after a complete azimuth cut, so the parser may not write
    // into the record until the whole file has been read.
    EXPECT_THROW(parsePlotFile(c.text, plot), PlotFileError);
    // A failed parse leaves nothing of itself in the record.
    EXPECT_EQ(plot.headerLine1, before.headerLine1);
    EXPECT_EQ(plot.azimuthGain, before.azimuthGain);
    EXPECT_EQ(plot.elevationHeader, before.elevationHeader);
    return;
  }
  ASSERT_NO_THROW(parsePlotFile(c.text, plot));
  c.check(plot);
}

const ParseCase kParseCases[] = {
    {"BothCuts", PlotSource{}.text(),
     [](const AntennaPlot& p) {
       EXPECT_EQ(p.headerLine1, "3 element Yagi for 20 m");
       EXPECT_EQ(p.headerLine2, "Free space");
       EXPECT_EQ(p.headerLine3, "14.150 MHz");
       EXPECT_EQ(p.headerLine4, "Azimuth pattern");
       EXPECT_EQ(p.elevationHeader, "Elevation pattern");
       EXPECT_EQ(p.azimuthPeakDb, 8.5f);
       EXPECT_EQ(p.azimuthPeakLabel, "Forward");
       EXPECT_EQ(p.azimuthGain[1], 0.0f);
       // The default azimuth cut drops 0.5 dB a point from its peak at point 1: 90 steps make -45.
       EXPECT_EQ(p.azimuthGain[91], -45.0f);
       EXPECT_EQ(p.elevationPeakDb, 10.25f);
       EXPECT_EQ(p.elevationPeakLabel, "Maximum");
       EXPECT_EQ(p.elevationGain[6], 0.0f);
       // The elevation peak is at point 6, five steps of 0.5 dB away from point 1.
       EXPECT_EQ(p.elevationGain[1], -2.5f);
     }},
    {"LineFeedOnlyLineEndsReadAsCrLf",
     [] {
       // With no carriage return anywhere in the text, a line feed alone ends a line.
       std::string text = PlotSource{}.text();
       std::erase(text, '\r');  // as written on this platform
       return text;
     }(),
     [](const AntennaPlot& p) {
       EXPECT_EQ(p.headerLine1, "3 element Yagi for 20 m");
       EXPECT_EQ(p.headerLine4, "Azimuth pattern");
       EXPECT_EQ(p.azimuthPeakDb, 8.5f);
       EXPECT_EQ(p.azimuthGain[3], -1.0f);
       EXPECT_EQ(p.elevationHeader, "Elevation pattern");
       EXPECT_EQ(p.elevationPeakDb, 10.25f);
       EXPECT_EQ(p.elevationGain[6], 0.0f);
     }},
    {"LineFeedOnlyLinesWithCtrlZAfterTheAzimuthCut",
     [] {
       PlotSource s;
       s.elevationHeader.reset();
       std::string text = s.text() + "\x1a\r\nnot read\r\n";  // the CRs after the Ctrl-Z do not count
       std::erase(text, '\r');
       // The one carriage return stands behind the Ctrl-Z, where the file has already ended, so
       // line feeds must still count as line ends.
       return text + "\r";
     }(),
     [](const AntennaPlot& p) {
       EXPECT_EQ(p.headerLine3, "14.150 MHz");
       EXPECT_EQ(p.azimuthGain[91], -45.0f);
       EXPECT_EQ(p.elevationHeader, "");
     }},
    {"OneCarriageReturnAmongLineFeedsKeepsTheOldRules",
     [] {
       std::string text = PlotSource{}.text();
       std::erase(text, '\r');
       return "Title\r\n" + text;  // the rest is one long header line 2 with its line feeds
     }(),
     {}},
    {"OnlyHeaderLine3LosesItsLeadingBlanks",
     [] {
       // Stripping stops at the tab, which is not a blank, and trailing blanks stay as well.
       PlotSource s;
       s.header1 = "  Title";
       s.header3 = "   \t14 MHz  ";
       s.header4 = " Caption";
       return s.text();
     }(),
     [](const AntennaPlot& p) {
       EXPECT_EQ(p.headerLine1, "  Title");
       EXPECT_EQ(p.headerLine3, "\t14 MHz  ");
       EXPECT_EQ(p.headerLine4, " Caption");
     }},
    {"GainsStopAtMinus100",
     withAzimuth(valueLines(cutWith(cutWith(cutWith(fallingCut(10.0f), 30, -140.0f), 31, -90.0f), 32, -89.5f))).text(),
     [](const AntennaPlot& p) {
       // The peak is 10: -140 would give -150 and is held at -100, -90 gives exactly -100, and
       // -89.5 gives -99.5, just inside the limit.
       EXPECT_EQ(p.azimuthGain[30], -100.0f);
       EXPECT_EQ(p.azimuthGain[31], -100.0f);
       EXPECT_EQ(p.azimuthGain[32], -99.5f);
     }},
    {"FirstOfEqualMaximaWins", withAzimuth(valueLines(cutWith(fallingCut(5.0f, 1), 46, 5.0f))).text(),
     [](const AntennaPlot& p) {
       // Point 46 equals the peak but does not exceed it, so the peak stays at point 1 and the
       // label at "Forward".
       EXPECT_EQ(p.azimuthPeakLabel, "Forward");
       EXPECT_EQ(p.azimuthGain[1], 0.0f);
       EXPECT_EQ(p.azimuthGain[46], 0.0f);
     }},
    {"PeakAt40DegreesIsMaximum", withAzimuth(valueLines(fallingCut(-3.0f, 21))).text(),
     [](const AntennaPlot& p) {
       // Points are 2 degrees apart, so point 21 is 40 degrees. Point 1 lies 20 steps of 0.5 dB
       // below it, hence the -10.
       EXPECT_EQ(p.azimuthPeakLabel, "Maximum");
       EXPECT_EQ(p.azimuthPeakDb, -3.0f);
       EXPECT_EQ(p.azimuthGain[21], 0.0f);
       EXPECT_EQ(p.azimuthGain[1], -10.0f);
     }},
    {"EqualValuesNormaliseToZeros", withAzimuth(repeated("-3.25\r\n", 91)).text(),
     [](const AntennaPlot& p) {
       EXPECT_EQ(p.azimuthPeakLabel, "Forward");
       EXPECT_EQ(p.azimuthPeakDb, -3.25f);
       for (int i = 1; i <= kCutPoints; ++i) EXPECT_EQ(p.azimuthGain[i], 0.0f) << i;
     }},
    {"NoValueAboveMinus9999KeepsThePeakThere", withAzimuth(repeated("-10000\r\n", 91)).text(),
     [](const AntennaPlot& p) {
       // The search for the peak starts at -9999 and no value exceeds it, so no point becomes the
       // peak: not even point 1, which would give "Forward". The gains are still taken from that
       // start value: -10000 + 9999 = -1.
       EXPECT_EQ(p.azimuthPeakDb, -9999.0f);
       EXPECT_EQ(p.azimuthPeakLabel, "Maximum");
       EXPECT_EQ(p.azimuthGain[1], -1.0f);
     }},
    {"EndAfterTheAzimuthCutKeepsTheElevationFields", withoutElevation().text(), expectSentinelElevation},
    {"CtrlZAfterTheAzimuthCutEndsTheFile",
     withoutElevation().text() + "\x1a"
                                 "Elevation\r\n1\r\n",
     expectSentinelElevation},
    {"EmptyElevationHeaderWithValues",
     [] {
       PlotSource s;
       // An empty header line is not the same as an absent block: the values after it are read as
       // usual.
       s.elevationHeader = "";
       return s.text();
     }(),
     [](const AntennaPlot& p) {
       EXPECT_EQ(p.elevationHeader, "");
       EXPECT_EQ(p.elevationPeakDb, 10.25f);
       EXPECT_EQ(p.elevationGain[6], 0.0f);
     }},
    {"OneEmptyLineAfterTheAzimuthCutFails", withoutElevation().text() + "\r\n", {}},
    {"NinetyAzimuthValuesFail",
     [] {
       // The elevation block is left out so that nothing after the 90 values could be taken for
       // the 91st.
       PlotSource s = withoutElevation();
       s.azimuth = repeated("1\r\n", 90);
       return s.text();
     }(),
     {}},
    {"ThreeHeaderLinesFail", "a\r\nb\r\nc\r\n", {}},
    {"NinetyElevationValuesFail",
     [] {
       // One value short in the elevation cut fails the whole file, although the azimuth cut
       // before it is complete.
       PlotSource s;
       s.elevation = repeated("1\r\n", 90);
       return s.text();
     }(),
     {}},
    {"TheFinalLineEndMayBeMissing", withoutElevation().text().substr(0, withoutElevation().text().size() - 2),
     [](const AntennaPlot& p) { EXPECT_EQ(p.azimuthGain[91], -45.0f); }},
    {"WhateverFollowsTheElevationCutIsIgnored", PlotSource{}.text() + "junk\0\xff\r\n1e99\r\n"s,
     [](const AntennaPlot& p) { EXPECT_EQ(p.elevationGain[91], -42.5f); }},
    {"CommaAtALineEndInsertsAZero", withAzimuth("-3.5,\r\n-4\r\n" + repeated("-10\r\n", 88)).text(),
     [](const AntennaPlot& p) {
       // The comma announces another value and the line ends before it, which reads as 0. The cut
       // is therefore -3.5, 0, -4 and 88 times -10, 91 values in all, with the inserted zero as
       // its peak.
       EXPECT_EQ(p.azimuthPeakDb, 0.0f);
       EXPECT_EQ(p.azimuthPeakLabel, "Maximum");
       EXPECT_EQ(p.azimuthGain[1], -3.5f);
       EXPECT_EQ(p.azimuthGain[2], 0.0f);
       EXPECT_EQ(p.azimuthGain[3], -4.0f);
       EXPECT_EQ(p.azimuthGain[91], -10.0f);
       EXPECT_EQ(p.elevationHeader, "Elevation pattern");
     }},
    {"AllValuesOnOneLine", withAzimuth(repeated("2, ", 90) + "7\r\n").text(),
     [](const AntennaPlot& p) {
       // Ninety twos and the 7 make 91 values; commas separate them as well as line ends do. The
       // peak is the last value, so the twos become 2 - 7 = -5.
       EXPECT_EQ(p.azimuthPeakDb, 7.0f);
       EXPECT_EQ(p.azimuthGain[1], -5.0f);
       EXPECT_EQ(p.elevationHeader, "Elevation pattern");
     }},
    {"ValueTooLargeForASingleFails", withAzimuth("1e39\r\n" + repeated("1\r\n", 90)).text(), {}},
    {"SubnormalAndUnderflowingValuesRead", withAzimuth("1e-40\r\n1e-50\r\n" + repeated("-1\r\n", 89)).text(),
     [](const AntennaPlot& p) {
       // 1e-40 still fits a single as a subnormal and becomes the peak, while 1e-50 is too small
       // and reads as 0. Neither counts as out of range, unlike a value that is too large.
       EXPECT_EQ(p.azimuthPeakDb, 1e-40f);
       EXPECT_EQ(p.azimuthGain[2], static_cast<float>(0.0 - double(1e-40f)));
     }},
    {"NotANumberWordsGiveZero", withAzimuth("nan\r\ninf\r\n" + repeated("-1\r\n", 89)).text(),
     [](const AntennaPlot& p) {
       // Words such as "nan" and "inf" give 0 and not the special values, which would spoil the
       // peak search and the gains.
       EXPECT_EQ(p.azimuthPeakDb, 0.0f);
       EXPECT_EQ(p.azimuthGain[2], 0.0f);
     }},
    {"OneMegabyteHeaderLine",
     [] {
       // A header line has no length limit that would cut it short or fail the file.
       PlotSource s;
       s.header1 = std::string(1 << 20, 'x');
       return s.text();
     }(),
     [](const AntennaPlot& p) { EXPECT_EQ(p.headerLine1.size(), std::size_t{1} << 20); }},
};

INSTANTIATE_TEST_SUITE_P(Files, ParsePlotFile, ::testing::ValuesIn(kParseCases), testing::CaseName());

// Any bytes at all: a load within the invariants, or a read failure; never a crash or a hang.
TEST(ParsePlotFileRobustness, ArbitraryBytesLoadOrFail) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(20240611);
  // Mostly characters that mean something to the parser, which gets further into it than plain
  // random bytes do. The s suffix keeps the zero byte and what follows it.
  const std::string alphabet = "0123456789.-+eEdD ,\r\n\t\x1a\0xyz"s;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int size = static_cast<int>(random() % 2000);
    // Every fourth round uses bytes of any value, the others draw from the alphabet.
    const bool binary = round % 4 == 0;
    for (int i = 0; i < size; ++i) text += binary ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    // Odd rounds start with four valid header lines, so their random text is read as azimuth
    // values and not used up as headers.
    if (round % 2 == 1) text = "a\r\nb\r\nc\r\nd\r\n" + text;
    AntennaPlot plot;
    try {
      parsePlotFile(text, plot);
    } catch (const PlotFileError&) {
      // A PlotFileError is the one accepted failure; any other exception fails the test.
      continue;
    }
    // A NaN among the gains would fail these comparisons too, since no comparison with it holds.
    for (int i = 1; i <= kCutPoints; ++i) {
      ASSERT_GE(plot.azimuthGain[i], -100.0f);
      ASSERT_LE(plot.azimuthGain[i], 0.0f);
    }
  }
}

// No time limit is set here: a reader whose work grew much faster than the line length would show
// up as a test that does not finish.
TEST(ParsePlotFileRobustness, HundredMegabyteLineIsAReadFailureNotAHang) {
  // One line of 100 MB: it becomes the first header line and the file ends before the second.
  const std::string text(100u << 20, '7');
  AntennaPlot plot;
  EXPECT_THROW(parsePlotFile(text, plot), PlotFileError);
}

}  // namespace
}  // namespace lobeview
