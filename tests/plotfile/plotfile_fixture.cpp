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
  for (int i = 1; i <= kCutPoints; ++i) values.push_back(peakDb - 0.5f * static_cast<float>(std::abs(i - peakIndex)));
  return values;
}

std::string valueLines(const std::vector<float>& values) {
  std::string text;
  for (const float value : values) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;  // shortest round trip
    text.append(buffer, end);
    text += "\r\n";
  }
  return text;
}

std::string PlotSource::text() const {
  std::string text = header1 + "\r\n" + header2 + "\r\n" + header3 + "\r\n" + header4 + "\r\n" + azimuth;
  if (elevationHeader) text += *elevationHeader + "\r\n" + elevation;
  return text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  ASSERT_TRUE(out.good()) << path;
}

void TempDirTest::SetUp() {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  previousDirectory_ = cwd;
  std::string pattern = (std::filesystem::temp_directory_path() / "lobeview_plotfile_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  ASSERT_EQ(::chdir(dir.c_str()), 0);
}

void TempDirTest::TearDown() {
  EXPECT_EQ(::chdir(previousDirectory_.c_str()), 0);
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace lobeview::testing
