/*
 * Turns generated gain cuts into CR LF value lines, joins them with headers into a plot text, and
 * holds a scratch directory from SetUp to TearDown.
 */
#include "plotfile/plotfile_fixture.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lobeview::testing {

std::vector<float> fallingCut(float peakDb, int peakIndex) {
  std::vector<float> values;
  // Counts from 1 like peakIndex: peak 10.25 at 6 starts at 7.75.
  for (int i = 1; i <= kCutPoints; ++i) values.push_back(peakDb - 0.5f * static_cast<float>(std::abs(i - peakIndex)));
  return values;
}

std::string valueLines(const std::vector<float>& values) {
  std::string text;
  for (const float value : values) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;  // shortest round trip
    // to_chars writes no NUL, so end bounds the text.
    text.append(buffer, end);
    text += "\r\n";
  }
  return text;
}

std::string PlotSource::text() const {
  std::string text = header1 + "\r\n" + header2 + "\r\n" + header3 + "\r\n" + header4 + "\r\n" + azimuth;
  // Without a header the elevation values are left out too.
  if (elevationHeader) text += *elevationHeader + "\r\n" + elevation;
  return text;
}

void TempDirTest::SetUp() {
  workingDirectory_.emplace();
  dir = workingDirectory_->path();
}

// dir keeps naming the removed directory.
void TempDirTest::TearDown() { workingDirectory_.reset(); }

}  // namespace lobeview::testing
