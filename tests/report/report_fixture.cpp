/*
 * Builds gain cuts and plot-file texts as test input, splits output into lines for comparison, and
 * holds a scratch working directory from SetUp to TearDown.
 */
#include "report/report_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lobeview::testing {

// The first value lands at index 1. A wrong count fails the test without stopping it, so the loop
// is bounded by both sizes.
GainCut gainCut(const std::vector<float>& values) {
  GainCut cut{};
  EXPECT_EQ(values.size(), std::size_t(kCutPoints));
  for (std::size_t i = 0; i < values.size() && i < std::size_t(kCutPoints); ++i) cut[i + 1] = values[i];
  return cut;
}

namespace {
void appendValues(std::string& text, const std::vector<float>& values) {
  for (const float value : values) {
    char buffer[32];
    // to_chars writes no terminating null; the pointer it returns marks the end of the digits.
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);  // reads back as the same single
    text += "\r\n";
  }
}
}  // namespace

std::string plotFileText(const std::vector<std::string>& headers, const std::vector<float>& azimuth,
                         const std::string& elevationHeader, const std::vector<float>& elevation) {
  std::string text;
  for (const std::string& header : headers) text += header + "\r\n";
  appendValues(text, azimuth);
  if (!elevation.empty()) {
    text += elevationHeader + "\r\n";
    appendValues(text, elevation);
  }
  return text;
}

std::vector<std::string> directoryNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Without a final "\n" this steps past the end and stops the loop; "a\r\n\r\nb" gives "a", ""
    // and "b".
    start = end + 1;
  }
  return lines;
}

// An override must call this before writing files by relative name, or they land outside the
// scratch directory.
void ReportDirTest::SetUp() {
  workingDirectory_.emplace();
  dir = workingDirectory_->path();
}

void ReportDirTest::TearDown() { workingDirectory_.reset(); }

}  // namespace lobeview::testing
