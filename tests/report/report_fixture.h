// Helpers of the report tests: plot-file texts, files, and a fresh working directory for each test.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plotfile/antenna_plot.h"
#include "support/test_support.h"

namespace lobeview::testing {

// A GainCut from 91 values for indices 1..91.
GainCut gainCut(const std::vector<float>& values);

// The text of a plot file with CR LF line ends; no elevation block when elevation is empty.
std::string plotFileText(const std::vector<std::string>& headers, const std::vector<float>& azimuth,
                         const std::string& elevationHeader = "", const std::vector<float>& elevation = {});

// The names in a directory, sorted.
std::vector<std::string> directoryNames(const std::string& path);

// Lines split at "\n" (a last line without one included), each without a trailing CR.
std::vector<std::string> splitLines(const std::string& text);

// Runs each test in a directory of its own (the working directory meanwhile), removed afterwards.
class ReportDirTest : public ::testing::Test {
 protected:
  std::string dir;  // absolute
  void SetUp() override;
  void TearDown() override;

 private:
  std::optional<ScratchWorkingDirectory> workingDirectory_;
};

}  // namespace lobeview::testing
