// The real example plot files: their peaks, labels and relative gains, worked out here from the files' own numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "plotfile/loader.h"
#include "plotfile/plotfile_fixture.h"

namespace lobeview {
namespace {

// The examples hold one value to a line and CR LF line ends, so a plain split reads them.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t cr; (cr = text.find("\r\n", start)) != std::string::npos; start = cr + 2)
    lines.push_back(text.substr(start, cr - start));
  // A last line without its line end still counts, while a file that ends in CR LF adds no empty
  // line. The check for an elevation block relies on this exact count.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// `first` is the zero-based line of the first value, whereas GainCut counts from 1: raw[0] belongs
// to gain[1].
void expectCut(const std::vector<std::string>& lines, std::size_t first, const GainCut& gain, float peakDb,
               const std::string& label) {
  std::vector<float> raw;
  // at() throws when the file has too few lines, so a short example fails instead of reading past
  // the end.
  for (std::size_t i = first; i < first + kCutPoints; ++i) raw.push_back(std::strtof(lines.at(i).c_str(), nullptr));
  const auto peak = std::max_element(raw.begin(), raw.end());  // the first of equal maxima
  EXPECT_EQ(peakDb, *peak);
  EXPECT_EQ(label, peak == raw.begin() ? "Forward" : "Maximum");
  EXPECT_EQ(gain[1 + (peak - raw.begin())], 0.0f);
  for (int i = 1; i <= kCutPoints; ++i) {
    EXPECT_GE(gain[i], -100.0f) << i;
    EXPECT_LE(gain[i], 0.0f) << i;
    // The difference is taken in double and rounded to single once, which allows an exact
    // comparison. A value 120 dB below the peak is expected as -100.
    EXPECT_EQ(gain[i], std::max(-100.0f, static_cast<float>(double(raw[i - 1]) - double(*peak)))) << i;
  }
}

class ExamplePlotFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ExamplePlotFile, LoadsAsItsNumbersSay) {
  const std::string text = testing::readFileBytes(testing::sourcePath(std::string("examples/") + GetParam() + ".plt"));
  ASSERT_FALSE(text.empty());
  const std::vector<std::string> lines = splitLines(text);
  AntennaPlot plot;
  ASSERT_NO_THROW(parsePlotFile(text, plot));
  EXPECT_EQ(plot.headerLine1, lines[0]);
  EXPECT_EQ(plot.headerLine2, lines[1]);
  EXPECT_EQ(plot.headerLine3, lines[2].substr(lines[2].find_first_not_of(' ')));
  EXPECT_EQ(plot.headerLine4, lines[3]);
  expectCut(lines, 4, plot.azimuthGain, plot.azimuthPeakDb, plot.azimuthPeakLabel);
  // Four header lines and 91 values fill indices 0 to 94. Anything beyond them is an elevation
  // block, with its header at index 95 and its values from index 96.
  if (lines.size() > 4 + kCutPoints) {
    EXPECT_EQ(plot.elevationHeader, lines[4 + kCutPoints]);
    expectCut(lines, 5 + kCutPoints, plot.elevationGain, plot.elevationPeakDb, plot.elevationPeakLabel);
  } else {
    EXPECT_EQ(plot.elevationHeader, "");
  }
}

// Base names of files in examples/; the test adds the directory and ".plt".
INSTANTIATE_TEST_SUITE_P(Examples, ExamplePlotFile,
                         ::testing::Values("dipole_20m_fs", "gp_40m_gnd", "invv_40m_gnd", "yagi2_10m_fs_az",
                                           "yagi3_20m_fs"));

}  // namespace
}  // namespace lobeview
