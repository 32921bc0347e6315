// Benchmarks of the viewer's hot paths: loading, composing each kind of plot, the help panel, the Space flip,
// plotPoint and printText.
#include <benchmark/benchmark.h>

#include <string>

#include "control/command_loop.h"
#include "control/composition.h"
#include "control/startup.h"
#include "control/viewer.h"
#include "draw/plot_frame.h"
#include "plotfile/loader.h"
#include "pldriver/headless_driver.h"
#include "pldriver/silent_console.h"

namespace lobeview {
namespace {

const std::string kExample = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs";
const std::string kGroundExample = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/gp_40m_gnd";

struct Bench {
  SilentConsole console;
  HeadlessDriver driver;
  Viewer v{console};
  explicit Bench(const std::string& file = kExample) {
    v.surface.attachDriver(&driver);
    startToFirstPlot(v, file);
  }
};

void loadExample(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(loadPlotFile(b.v, kExample));
}
BENCHMARK(loadExample);

struct Kind {
  bool polar, log, elevation;
  float cutoff;
  const std::string* file;
};

void compose(benchmark::State& state, Kind kind) {
  Bench b(*kind.file);
  b.v.view.polarPlot = kind.polar ? kTrue : kFalse;
  b.v.view.logScale = kind.log ? kTrue : kFalse;
  b.v.view.elevationView = kind.elevation ? kTrue : kFalse;
  b.v.view.cutoffDb = kind.cutoff;
  selectFrame(b.v);
  for (auto _ : state) composePlot(b.v);
}
BENCHMARK_CAPTURE(compose, polarLogAzimuth, Kind{true, true, false, -50, &kExample});
BENCHMARK_CAPTURE(compose, polarLinearElevationFull, Kind{true, false, true, -50, &kExample});
BENCHMARK_CAPTURE(compose, polarLinearElevationHalf, Kind{true, false, true, -50, &kGroundExample});
BENCHMARK_CAPTURE(compose, rectangular50, Kind{false, true, false, -50, &kExample});
BENCHMARK_CAPTURE(compose, rectangular25, Kind{false, true, false, -25, &kExample});

void helpPanel(benchmark::State& state) {
  Bench b;
  for (auto _ : state) showHelpPanel(b.v);
}
BENCHMARK(helpPanel);

// Space between two current pages: a page flip, no composition.
void spaceFlip(benchmark::State& state) {
  Bench b;
  b.v.second = b.v.first;
  b.v.view.comparisonLoaded = kTrue;
  for (auto _ : state) switchAntennas(b.v);
  if (b.v.compositionCount != 1) state.SkipWithError("a flip composed a plot");
}
BENCHMARK(spaceFlip);

void plotPoints(benchmark::State& state) {
  Bench b;
  float x = -1.0f;
  for (auto _ : state) {
    b.v.surface.plotPoint(x, 0.5f);
    x = x > 1.0f ? -1.0f : x + 0.001f;
  }
}
BENCHMARK(plotPoints);

void printTexts(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.v.surface.moveCursor(10, 1);
    b.v.surface.printText("Forward Gain   5.30 dBd", false);
  }
}
BENCHMARK(printTexts);

}  // namespace
}  // namespace lobeview

BENCHMARK_MAIN();
