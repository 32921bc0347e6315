// Whole plots of the real example files, held against digests of pages that a person has looked at.
//
// Each case composes one example in one view on page 0 and digests both pages and both text shadows. The digests in
// golden_digests.txt were each made once from a picture that was checked by eye (main lobe, nulls, back lobe, half
// plot over ground, full circle in free space, labels and annotation). On a mismatch the test prints the new digest
// and writes the page as a PGM into the test's temporary directory: look at it before you change the digest.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "control/composition.h"
#include "draw/draw_fixture.h"
#include "draw/plot_frame.h"
#include "plotfile/loader.h"

namespace lobeview::testing {
namespace {

struct View {
  const char* name;
  bool polar;
  bool logScale;
  bool elevation;
};

constexpr View kViews[] = {
    {"polar_log_azimuth", true, true, false},    {"polar_linear_azimuth", true, false, false},
    {"polar_log_elevation", true, true, true},   {"polar_linear_elevation", true, false, true},
    {"rectangular_azimuth", false, true, false}, {"rectangular_elevation", false, true, true},
};

constexpr const char* kExamples[] = {"dipole_20m_fs", "gp_40m_gnd", "invv_40m_gnd", "yagi2_10m_fs_az", "yagi3_20m_fs"};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> goldenDigests() {
  std::map<std::string, std::string> digests;
  std::istringstream lines(readFile(sourcePath("tests/draw/golden_digests.txt")));
  std::string name;
  std::string digest;
  while (lines >> name >> digest) digests[name] = digest;
  return digests;
}

// The page as a picture: lit pixels white, as the screen shows them.
void writePgm(const Viewer& v, int page, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << kPageWidth << " " << kPageHeight << "\n255\n";
  for (int y = 0; y < kPageHeight; ++y) {
    for (int x = 0; x < kPageWidth; ++x) out.put(v.surface.pixel(page, x, y) ? char(255) : char(0));
  }
}

// An example and a view print as the test's name.
void PrintTo(const std::tuple<const char*, View>& c, std::ostream* out) {
  *out << std::get<0>(c) << "_" << std::get<1>(c).name;
}

class GoldenTest : public ViewerDrawTest, public ::testing::WithParamInterface<std::tuple<const char*, View>> {};

TEST_P(GoldenTest, ExamplePlotMatchesItsReviewedDigest) {
  const auto& [example, view] = GetParam();
  const std::string name = std::string(example) + "." + view.name;
  parsePlotFile(readFile(sourcePath(std::string("examples/") + example + ".plt")), v.first);
  v.view.polarPlot = view.polar ? kTrue : kFalse;
  v.view.logScale = view.logScale ? kTrue : kFalse;
  v.view.elevationView = view.elevation ? kTrue : kFalse;
  v.view.cutoffDb = -50.0f;
  selectFrame(v.plotter, v.view);
  composePlot(v);

  char actual[17];
  std::snprintf(actual, sizeof actual, "%016llx", static_cast<unsigned long long>(pageDigest(v)));
  const auto digests = goldenDigests();
  const auto golden = digests.find(name);
  const std::string expected = golden == digests.end() ? "(none)" : golden->second;
  if (expected != actual) {
    const std::string picture = ::testing::TempDir() + name + ".pgm";
    writePgm(v, 0, picture);
    ADD_FAILURE() << name << ": digest " << actual << ", golden " << expected << "; the page is in " << picture << "\n"
                  << name << " " << actual;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, GoldenTest,
                         ::testing::Combine(::testing::ValuesIn(kExamples), ::testing::ValuesIn(kViews)),
                         [](const auto& info) {
                           std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                           return name;
                         });

}  // namespace
}  // namespace lobeview::testing
