// What a pattern file of another format costs against the same pattern as a plot file: recognising it, reading it
// into the imported record and converting it into the plot file's text, then loading that, beside loading the plot
// file alone and beside one pass over the file's bytes (the cost of reading its size once).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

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

BENCHMARK_MAIN();
