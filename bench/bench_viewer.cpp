// Benchmarks of the viewer's hot paths: loading, composing each kind of plot (from the drawing cache, as every
// recomposition after the first of its kind does; as the first of its kind, from an empty cache; and with the cache
// off), the overlay of eight antennas and a step of the bearing cursor over it, a step through a sweep of 200
// frequencies, its chart and --animate of them, the help panel, the Space flip, plotPoint and printText.
//
// Two ways to run it:
//   bench_viewer [--benchmark_...]   Google Benchmark over every case below.
//   bench_viewer --count=CASE N      runs CASE N times inside countedRun() and nothing else there, for
//       valgrind --tool=callgrind --toggle-collect='lobeview::countedRun*' (the pattern must not match the static
//       initialiser, whose mangled name contains countedRun): the instruction count of one run of CASE is the
//       collected total divided by N. The viewer is set up and CASE is run once before, so the count is that of a
//       warm run.
// CASE is a composition kind (polarLogAzimuth, polarLinearElevationFull, polarLinearElevationHalf, rectangular50,
// rectangular25), the same kind with the drawing cache off (uncached/polarLogAzimuth, ...) or as the first of its
// kind (first/polarLogAzimuth, ...), the overlay of eight antennas (overlay/polarLogAzimuth, overlay/rectangular50),
// cursorStep (a step of the bearing cursor over that overlay), helpPanel, or spaceFlip (one Space between two current
// pages and the present that shows it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "control/bearing_cursor.h"
#include "control/command_loop.h"
#include "control/composition.h"
#include "control/startup.h"
#include "control/sweep.h"
#include "control/sweep_chart.h"
#include "control/viewer.h"
#include "display/key_codes.h"
#include "draw/plot_frame.h"
#include "pldriver/animation.h"
#include "pldriver/headless_driver.h"
#include "pldriver/silent_console.h"
#include "plotfile/loader.h"

namespace lobeview {
namespace {

const std::string kExample = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs";
// Over ground: its elevation cut is a half plot.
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

struct Kind {
  const char* name;
  bool polar, log, elevation;
  float cutoff;
  const std::string* file;
};

const Kind kKinds[] = {
    {"polarLogAzimuth", true, true, false, -50, &kExample},
    {"polarLinearElevationFull", true, false, true, -50, &kExample},
    {"polarLinearElevationHalf", true, false, true, -50, &kGroundExample},
    {"rectangular50", false, true, false, -50, &kExample},
    {"rectangular25", false, true, false, -25, &kExample},
};

void setKind(Viewer& v, const Kind& kind) {
  v.view.polarPlot = kind.polar ? kTrue : kFalse;
  v.view.logScale = kind.log ? kTrue : kFalse;
  v.view.elevationView = kind.elevation ? kTrue : kFalse;
  v.view.cutoffDb = kind.cutoff;
  selectFrame(v.plotter, v.view);
}

// A second antenna (a copy of the first) with both pages current, so that every Space is a flip.
void loadSecondAntenna(Viewer& v) {
  v.second = v.first;
  v.view.comparisonLoaded = kTrue;
}

// One Space between two current pages, and the present that puts the other page on the screen.
void flipAndPresent(Viewer& v) {
  switchAntennas(v);
  v.surface.present();
}

void loadExample(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(loadPlotFile(b.v.finder, kExample, b.v.working).outcome);
}
BENCHMARK(loadExample);

// How a composition finds the drawing cache: as every recomposition after the first of its kind does, with the
// cache off (every grid, radius and angle worked out afresh), or emptied before each one, as the first composition
// of each kind in a new run finds it.
enum class CacheUse { warm, off, emptied };

// The first composition of each kind, as a new run makes it: the drawing cache empty before every one (emptied in
// place: assigning a new one cost more than some compositions' grids), and no text run kept from the last.
void firstOfKind(Viewer& v) {
  v.plotter.cache.forget();
  v.surface.forgetTextRuns();
  composePlot(v);
}

void composeWith(benchmark::State& state, const Kind& kind, CacheUse use) {
  Bench b(*kind.file);
  if (use == CacheUse::off) b.v.plotter.cache.enabled = false;
  setKind(b.v, kind);
  for (auto _ : state) {
    if (use == CacheUse::emptied)
      firstOfKind(b.v);
    else
      composePlot(b.v);
    benchmark::DoNotOptimize(b.v.surface.page(0).data());
  }
}

void compose(benchmark::State& state, const Kind& kind) { composeWith(state, kind, CacheUse::warm); }
BENCHMARK_CAPTURE(compose, polarLogAzimuth, kKinds[0]);
BENCHMARK_CAPTURE(compose, polarLinearElevationFull, kKinds[1]);
BENCHMARK_CAPTURE(compose, polarLinearElevationHalf, kKinds[2]);
BENCHMARK_CAPTURE(compose, rectangular50, kKinds[3]);
BENCHMARK_CAPTURE(compose, rectangular25, kKinds[4]);

void composeUncached(benchmark::State& state, const Kind& kind) { composeWith(state, kind, CacheUse::off); }
BENCHMARK_CAPTURE(composeUncached, polarLogAzimuth, kKinds[0]);
BENCHMARK_CAPTURE(composeUncached, polarLinearElevationFull, kKinds[1]);
BENCHMARK_CAPTURE(composeUncached, polarLinearElevationHalf, kKinds[2]);
BENCHMARK_CAPTURE(composeUncached, rectangular50, kKinds[3]);
BENCHMARK_CAPTURE(composeUncached, rectangular25, kKinds[4]);

void composeFirst(benchmark::State& state, const Kind& kind) { composeWith(state, kind, CacheUse::emptied); }
BENCHMARK_CAPTURE(composeFirst, polarLogAzimuth, kKinds[0]);
BENCHMARK_CAPTURE(composeFirst, polarLinearElevationFull, kKinds[1]);
BENCHMARK_CAPTURE(composeFirst, polarLinearElevationHalf, kKinds[2]);
BENCHMARK_CAPTURE(composeFirst, rectangular50, kKinds[3]);
BENCHMARK_CAPTURE(composeFirst, rectangular25, kKinds[4]);

// A sweep of 200 frequencies: the example's plot file at each, its gains lowered a little more each step (so that
// every frequency draws a trace of its own), kept as the NEC kind keeps a sweep, under the shown antenna's name.
constexpr int kSweepFrequencies = 200;
std::string readFileText(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}
struct SweepBench : Bench {
  ConvertedSweeps sweeps;
  SweepBench() {
    const std::string text = readFileText(kExample + ".plt");
    ConvertedSweep sweep;
    for (int f = 0; f < kSweepFrequencies; ++f) {
      sweep.frequenciesMHz.push_back(14.0 + 0.001 * f);
      std::string lowered;
      int line = 0;
      for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string one = text.substr(at, end - at);
        at = end;
        // The gains (lines 5..95 and 97..187) lowered; the header lines and the elevation caption kept.
        char number[32];
        if (++line > 4 && line != 96) {
          std::snprintf(number, sizeof number, "%.2f\r\n", std::atof(one.c_str()) - 0.01 * f);
          lowered += number;
        } else {
          lowered += one;
        }
      }
      sweep.plotTexts.push_back(lowered);
      // A feed point that moves through resonance, so that the chart has its SWR, R and X panels too.
      sweep.impedanceOhms.emplace_back(40.0 + 0.1 * f, -20.0 + 0.2 * f);
    }
    sweeps.byFile.emplace_back(v.antennaFileName[0], std::move(sweep));
    v.finder.convertedInput.sweeps = &sweeps;
    v.sweepSupport = &kSweepSupport;
  }
};

// PgDn and PgUp in turn over a sweep of 200 frequencies: the frequency's record read and the view composed.
void frequencyStep(benchmark::State& state) {
  SweepBench b;
  if (!shownAntennaHasSweep(b.v)) state.SkipWithError("no sweep");
  bool down = true;
  for (auto _ : state) {
    dispatchKey(b.v, down ? keys::kPageDownKey : keys::kPageUpKey);
    down = !down;
  }
}
BENCHMARK(frequencyStep);

// --animate of 200 frequencies: each composed in the view shown, its page kept, and the GIF of all of them.
void animation200(benchmark::State& state) {
  SweepBench b;
  for (auto _ : state) {
    std::vector<PageBytes> frames;
    frames.reserve(kSweepFrequencies);
    const std::size_t count = shownSweepFrequencies(b.v).size();
    for (std::size_t i = 0; i < count; ++i) {
      showSweepFrequency(b.v, i);
      frames.push_back(b.v.surface.page(b.v.surface.visiblePage()));
    }
    benchmark::DoNotOptimize(encodePagesGif(frames, 25).size());
  }
}
BENCHMARK(animation200)->Unit(benchmark::kMillisecond);

// The sweep chart (F) of a sweep of 200 frequencies, its figures worked out (once, at the first F) before.
void sweepChart(benchmark::State& state) {
  SweepBench b;
  dispatchKey(b.v, "F");
  if (!b.v.extras.sweepChart) state.SkipWithError("no chart");
  for (auto _ : state) drawSweepChart(b.v);
}
BENCHMARK(sweepChart);

void helpPanel(benchmark::State& state) {
  Bench b;
  for (auto _ : state) showHelpPanel(b.v);
}
BENCHMARK(helpPanel);

// Space between two current pages: a page flip and one present, no composition.
void spaceFlip(benchmark::State& state) {
  Bench b;
  loadSecondAntenna(b.v);
  const int compositions = b.v.compositionCount;
  const int presents = b.v.surface.presentCount();
  for (auto _ : state) flipAndPresent(b.v);
  if (b.v.compositionCount != compositions) state.SkipWithError("a flip composed a plot");
  if (b.v.surface.presentCount() - presents != static_cast<int>(state.iterations()))
    state.SkipWithError("a flip did not present exactly once");
}
BENCHMARK(spaceFlip);

// Eight antennas, each a different lopsided pattern: the five examples, and three of them lowered and turned by a
// sample, so that no two traces are alike and the radius cache holds all sixteen cuts.
void loadEightAntennas(Viewer& v) {
  const char* names[] = {"yagi3_20m_fs", "dipole_20m_fs", "gp_40m_gnd", "invv_40m_gnd", "yagi2_10m_fs_az"};
  for (int a = 0; a < kMaxAntennas; ++a) {
    AntennaPlot plot;
    loadPlotFile(v.finder, std::string(LOBEVIEW_SOURCE_DIR) + "/examples/" + names[a % 5], plot);
    if (a >= 5) {
      for (int i = 1; i < kCutPoints; ++i) plot.azimuthGain[i] = plot.azimuthGain[i + 1];
      plot.azimuthPeakDb = static_cast<float>(double(plot.azimuthPeakDb) - a);
    }
    storedAntenna(v, a) = plot;
  }
  v.antennaCount = kMaxAntennas;
  v.view.comparisonLoaded = kTrue;
}

// The overlay of eight antennas (O), composed as every recomposition of it after the first is.
void overlayOfEight(benchmark::State& state, const Kind& kind) {
  Bench b(*kind.file);
  loadEightAntennas(b.v);
  setKind(b.v, kind);
  b.v.extras.overlay = true;
  for (auto _ : state) {
    composePlot(b.v);
    benchmark::DoNotOptimize(b.v.surface.page(0).data());
  }
}
BENCHMARK_CAPTURE(overlayOfEight, polarLogAzimuth, kKinds[0]);
BENCHMARK_CAPTURE(overlayOfEight, rectangular50, kKinds[3]);

// One step of the bearing cursor (Right) over the overlay of eight: the kept composition put back, the cursor and
// the read-out drawn; no composition.
void cursorStep(benchmark::State& state) {
  Bench b;
  loadEightAntennas(b.v);
  b.v.extras.overlay = true;
  b.v.extras.cursorShown = true;
  composePlot(b.v);
  const int compositions = b.v.compositionCount;
  for (auto _ : state) moveBearingCursor(b.v, CursorMove::right);
  if (b.v.compositionCount != compositions) state.SkipWithError("a cursor step composed a plot");
}
BENCHMARK(cursorStep);

void plotPoints(benchmark::State& state) {
  Bench b;
  float x = -1.0f;
  for (auto _ : state) {
    b.v.surface.plotPoint(x, 0.5f);
    x = x > 1.0f ? -1.0f : x + 0.001f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plotPoints);

void printTexts(benchmark::State& state) {
  Bench b;
  constexpr std::string_view kText = "Forward Gain   5.30 dBd";
  for (auto _ : state) {
    b.v.surface.moveCursor(10, 1);
    b.v.surface.printText(kText, false);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kText.size()));
}
BENCHMARK(printTexts);

}  // namespace

// The only code callgrind collects in --count mode. Not inlined, so that its name stays in the binary.
[[gnu::noinline]] void countedRun(Viewer& v, void (*run)(Viewer&), int times) {
  for (int i = 0; i < times; ++i) run(v);
  benchmark::DoNotOptimize(v.surface.page(0).data());
}

namespace {

int countMode(std::string_view name, int times) {
  // "uncached/KIND": the composition with the drawing cache off; "first/KIND": the first of its kind, the cache
  // emptied before each run.
  // "overlay/KIND": the overlay of eight antennas; "cursorStep": a step of the bearing cursor over it.
  constexpr std::string_view kUncached = "uncached/", kFirst = "first/", kOverlay = "overlay/";
  const bool overlay = name.starts_with(kOverlay);
  if (overlay) name.remove_prefix(kOverlay.size());
  const bool uncached = name.starts_with(kUncached);
  if (uncached) name.remove_prefix(kUncached.size());
  const bool first = name.starts_with(kFirst);
  if (first) name.remove_prefix(kFirst.size());
  for (const Kind& kind : kKinds) {
    if (name != kind.name) continue;
    Bench b(*kind.file);
    b.v.plotter.cache.enabled = !uncached;
    if (overlay) {
      loadEightAntennas(b.v);
      b.v.extras.overlay = true;
    }
    setKind(b.v, kind);
    composePlot(b.v);
    countedRun(b.v, first ? firstOfKind : composePlot, times);
    return 0;
  }
  Bench b;
  if (name == "cursorStep") {
    loadEightAntennas(b.v);
    b.v.extras.overlay = true;
    b.v.extras.cursorShown = true;
    composePlot(b.v);
    countedRun(
        b.v, [](Viewer& v) { moveBearingCursor(v, CursorMove::right); }, times);
    return 0;
  }
  if (name == "helpPanel") {
    showHelpPanel(b.v);
    countedRun(b.v, showHelpPanel, times);
    return 0;
  }
  if (name == "spaceFlip") {
    loadSecondAntenna(b.v);
    const int compositions = b.v.compositionCount;
    flipAndPresent(b.v);
    countedRun(b.v, flipAndPresent, times);
    if (b.v.compositionCount != compositions) {
      std::fputs("bench_viewer: a flip composed a plot\n", stderr);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "bench_viewer: no case named %.*s\n", static_cast<int>(name.size()), name.data());
  return 2;
}

}  // namespace
}  // namespace lobeview

int main(int argc, char** argv) {
  constexpr std::string_view kCount = "--count=";
  if (argc >= 2 && std::string_view(argv[1]).starts_with(kCount)) {
    const int times = argc >= 3 ? std::atoi(argv[2]) : 1;
    return lobeview::countMode(std::string_view(argv[1]).substr(kCount.size()), times >= 0 ? times : 0);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
