// What a pattern file of another format costs against the same pattern as a plot file: recognising it, reading it
// into the imported record and converting it into the plot file's text, then loading that, beside loading the plot
// file alone and beside one pass over the file's bytes (the cost of reading its size once).
//
//   bench_import [Google Benchmark options]
//   bench_import --count=CASE/FORMAT N    runs CASE (open, plot or bytes: the three measures below) of FORMAT (0-5)
//       N times inside countedRun() and nothing else there, for valgrind --tool=callgrind
//       --toggle-collect='lobeview::countedRun*': one run's instructions are the collected total divided by N. The
//       case runs once before, so the count is that of a warm run, as the timed loop's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "import/pattern_source.h"
#include "import/pattern_writers.h"
#include "plotfile/antenna_plot.h"
#include "plotfile/loader.h"

namespace {

using namespace lobeview;

std::string formatText(int format) {
  const testing::TestAntenna antenna = testing::lopsidedAntenna();
  switch (format) {
    case 0:
      return testing::writePlanet(antenna);
    case 1:
      return testing::writeRadioMobile(antenna);
    case 2:
      return testing::writeNsma(antenna);
    case 3:
      return testing::writeFfTab(antenna);
    case 4:
      return testing::writeMininecCsv(antenna);
    default:
      return testing::writeMeasurement(antenna);
  }
}

const char* const kNames[] = {"planet", "radio_mobile", "nsma", "ff_tab", "mininec_csv", "measurement"};

// Recognise, read, convert and load: what opening the file costs the viewer.
void importFormat(benchmark::State& state) {
  const std::string text = formatText(int(state.range(0)));
  state.SetLabel(kNames[state.range(0)]);
  AntennaPlot plot;
  for (auto _ : state) {
    const auto format = recognisePattern(std::string_view(text).substr(0, kImportHeadBytes));
    const ImportOutcome read = readPattern(*format, text);
    const ImportConversion conversion = convertImported(*read.source);
    parsePlotFile(conversion.plotText, plot);
    benchmark::DoNotOptimize(plot);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(importFormat)->DenseRange(0, 5);

// The same pattern as a plot file, loaded.
void plotFileOfTheSamePattern(benchmark::State& state) {
  const std::string text = formatText(int(state.range(0)));
  const auto format = recognisePattern(std::string_view(text).substr(0, kImportHeadBytes));
  const std::string plotText = convertImported(*readPattern(*format, text).source).plotText;
  state.SetLabel(kNames[state.range(0)]);
  AntennaPlot plot;
  for (auto _ : state) {
    parsePlotFile(plotText, plot);
    benchmark::DoNotOptimize(plot);
  }
}
BENCHMARK(plotFileOfTheSamePattern)->DenseRange(0, 5);

// One pass over the file's bytes: the cost of its size read once.
void bytesReadOnce(benchmark::State& state) {
  const std::string text = formatText(int(state.range(0)));
  state.SetLabel(kNames[state.range(0)]);
  for (auto _ : state) benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(bytesReadOnce)->DenseRange(0, 5);

}  // namespace

namespace lobeview {

// The only code callgrind collects in --count mode. Not inlined, so that its name stays in the binary.
[[gnu::noinline]] void countedRun(const std::function<void()>& run, int times) {
  for (int i = 0; i < times; ++i) run();
}

int countMode(std::string_view name, int times) {
  const std::size_t slash = name.find('/');
  const int format = slash == std::string_view::npos ? -1 : std::atoi(std::string(name.substr(slash + 1)).c_str());
  if (format < 0 || format > 5) {
    std::fprintf(stderr, "bench_import: --count=open|plot|bytes/0-5 N\n");
    return 2;
  }
  const std::string text = formatText(format);
  const auto kind = recognisePattern(std::string_view(text).substr(0, kImportHeadBytes));
  const std::string plotText = convertImported(*readPattern(*kind, text).source).plotText;
  AntennaPlot plot;
  std::size_t lines = 0;
  const std::string_view what = name.substr(0, slash);
  const auto open = [&] {
    const auto recognised = recognisePattern(std::string_view(text).substr(0, kImportHeadBytes));
    const ImportOutcome read = readPattern(*recognised, text);
    parsePlotFile(convertImported(*read.source).plotText, plot);
  };
  const auto load = [&] { parsePlotFile(plotText, plot); };
  const auto bytes = [&] { lines += std::size_t(std::count(text.begin(), text.end(), '\n')); };
  if (what == "open") {
    open();
    countedRun(open, times);
  } else if (what == "plot") {
    load();
    countedRun(load, times);
  } else if (what == "bytes") {
    bytes();
    countedRun(bytes, times);
  } else {
    std::fprintf(stderr, "bench_import: --count=open|plot|bytes/0-5 N\n");
    return 2;
  }
  benchmark::DoNotOptimize(plot);
  benchmark::DoNotOptimize(lines);
  return 0;
}

}  // namespace lobeview

int main(int argc, char** argv) {
  constexpr std::string_view kCount = "--count=";
  if (argc == 3 && std::string_view(argv[1]).substr(0, kCount.size()) == kCount)
    return lobeview::countMode(std::string_view(argv[1]).substr(kCount.size()), std::max(0, std::atoi(argv[2])));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
