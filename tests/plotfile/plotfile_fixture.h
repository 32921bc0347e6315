// Plot-file texts made by the tests, and a fixture that runs each test in a fresh directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control/viewer.h"
#include "plotfile/antenna_plot.h"
#include "support/test_support.h"

namespace lobeview::testing {

// 91 values with peakDb at index peakIndex (1..91), falling 0.5 dB per step away from it on either side.
std::vector<float> fallingCut(float peakDb, int peakIndex = 1);
// The values one to a line, each written so that it reads back as the same single.
std::string valueLines(const std::vector<float>& values);

// A plot file's text in its parts; text() joins them with CR LF line ends.
struct PlotSource {
  std::string header1 = "3 element Yagi for 20 m";
  std::string header2 = "Free space";
  std::string header3 = "14.150 MHz";
  std::string header4 = "Azimuth pattern";
  std::string azimuth = valueLines(fallingCut(8.5f, 1));
  std::optional<std::string> elevationHeader = "Elevation pattern";
  std::string elevation = valueLines(fallingCut(10.25f, 6));
  std::string text() const;
};

// Runs in a directory made for the test (mkdtemp), which is the working directory while the test runs; the old
// working directory is restored and the directory removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  StringConsole console;
  Viewer v{console};
  std::string dir;  // absolute

  void SetUp() override;
  void TearDown() override;

 private:
  std::optional<ScratchWorkingDirectory> workingDirectory_;
};

}  // namespace lobeview::testing
