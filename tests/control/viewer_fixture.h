// A viewer started on plot files made by the test, driven key by key.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "control/viewer.h"
#include "display/file_watch.h"
#include "display/scripted_driver.h"
#include "support/test_support.h"

namespace lobeview::testing {

// A plot file whose azimuth cut peaks at azimuthPeakDb at 0 degrees and whose elevation cut (when given) peaks at
// elevationPeakDb at 10 degrees; the other gains fall away from the peak.
std::string plotFileText(const std::string& title, float azimuthPeakDb, const float* elevationPeakDb);

// A surface of its own in the graphics mode, on which a test draws a trace alone: page 0 blank, in the frame and
// world window of the view given, the plotter turning degrees as the viewer's does.
struct SurfaceAlone {
  StringConsole console;
  NullDriver driver;
  DisplaySurface surface{console};
  Plotter plotter{surface};
  SurfaceAlone(const Viewer& v, const ViewState& view);
};

// A watch over files on disk that reports what the test says has changed.
class ScriptedWatch : public FileWatch {
 public:
  void watch(const std::vector<std::string>& files) override { watched = files; }
  std::vector<std::string> settledChanges() override { return std::exchange(changed, {}); }
  int descriptor() const override { return -1; }
  int millisecondsUntilSettled() const override { return -1; }
  std::vector<std::string> watched;
  std::vector<std::string> changed;
};

class ViewerTest : public ::testing::Test {
 protected:
  StringConsole console;
  NullDriver driver;
  ScriptedDriver scripted{&driver, {}};  // the key script over the driver, as every front end has it
  Viewer v{console};
  std::string dir;

  void SetUp() override;
  void TearDown() override;

  // Writes NAME.plt into the test's directory and returns the path to give the viewer.
  std::string writePlot(const std::string& name, float azimuthPeakDb, const float* elevationPeakDb = nullptr);
  void start(const std::string& path);
  // Keys that type a line and end it with Enter.
  static std::vector<std::string> typed(const std::string& line);
  void script(std::vector<std::string> keys);
  void press(const std::string& key);
  // The text shadow of a row as a string (cells never written show as blanks).
  std::string shadowRow(int page, int row, int column = 1, int length = 80) const;
};

}  // namespace lobeview::testing
