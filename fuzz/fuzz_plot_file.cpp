// Plot-file bytes: a loaded record within the loader's invariants, or a read failure.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plotfile/loader.h"
#include "plotfile/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lobeview::AntennaPlot plot;
  try {
    lobeview::parsePlotFile(std::string_view(reinterpret_cast<const char*>(data), size), plot);
  } catch (const lobeview::PlotFileError&) {
    return 0;
  }
  for (int i = 1; i <= lobeview::kCutPoints; ++i)
    if (!(plot.azimuthGain[i] >= -100.0f && plot.azimuthGain[i] <= 0.0f)) std::abort();
  return 0;
}
