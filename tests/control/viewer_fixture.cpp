/*
 * Writes plot files into a temporary directory and drives a viewer over them key by key. SetUp
 * attaches the scripted driver before a test calls start. A pressed key goes straight to
 * dispatchKey, while script queues the keys read during that dispatch, so script comes before
 * press.
 */
#include "control/viewer_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/command_loop.h"
#include "control/startup.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"

namespace lobeview::testing {

std::string plotFileText(const std::string& title, float azimuthPeakDb, const float* elevationPeakDb) {
  std::ostringstream out;
  out << title << "\r\nFree space\r\n   14.2 MHz\r\nAzimuth pattern\r\n";
  // Gains fall 0.25 dB a line, so the 91st stands 22.5 dB under the peak.
  for (int i = 1; i <= 91; ++i) out << (azimuthPeakDb - 0.25f * static_cast<float>(i - 1)) << "\r\n";
  if (elevationPeakDb) {
    out << "Elevation pattern\r\n";
    // Samples lie 2 degrees apart, so the sixth is at (6 - 1) * 2 = 10 degrees.
    for (int i = 1; i <= 91; ++i) out << (*elevationPeakDb - (i == 6 ? 0.0f : 3.0f)) << "\r\n";
  }
  return out.str();
}

SurfaceAlone::SurfaceAlone(const Viewer& v, const ViewState& view) {
  surface.attachDriver(&driver);
  surface.enterGraphicsMode(0, 0);
  plotter.degreesToRadians = v.plotter.degreesToRadians;
  selectFrame(plotter, view);
  clearPlotPage(plotter);
  setPlotWindow(plotter, view);
}

void ViewerTest::SetUp() {
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char pattern[] = "/tmp/lobeview-control-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir = pattern;
  v.surface.attachDriver(&scripted);
}

void ViewerTest::TearDown() { std::filesystem::remove_all(dir); }

std::string ViewerTest::writePlot(const std::string& name, float azimuthPeakDb, const float* elevationPeakDb) {
  std::ofstream(dir + "/" + name + ".plt", std::ios::binary) << plotFileText(name, azimuthPeakDb, elevationPeakDb);
  return dir + "/" + name;
}

void ViewerTest::start(const std::string& path) { startToFirstPlot(v, path); }

std::vector<std::string> ViewerTest::typed(const std::string& line) {
  std::vector<std::string> keys;
  for (char c : line) keys.emplace_back(1, c);
  keys.emplace_back("\r");
  return keys;
}

void ViewerTest::script(std::vector<std::string> keys) { scripted.setKeys(std::move(keys)); }

void ViewerTest::press(const std::string& key) { dispatchKey(v, key); }

std::string ViewerTest::shadowRow(int page, int row, int column, int length) const {
  std::string text;
  const TextShadow& shadow = v.surface.textShadow(page);
  // Rows and columns count from 1. The row's end cuts the text short: length 5 from column
  // kTextColumns - 1 gives two characters.
  for (int c = column; c < column + length && c <= kTextColumns; ++c) {
    const unsigned char code = shadow[(row - 1) * kTextColumns + (c - 1)];
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  return text;
}

}  // namespace lobeview::testing
