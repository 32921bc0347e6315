// Plot-file bytes: a loaded record within the loader's invariants, or a read failure.
//
// The elevation cut starts out holding a value no load can leave (7 dB), so that a file without an elevation block
// shows as an untouched cut and one with a block as a loaded one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plotfile/loader.h"
#include "plotfile/text_reader.h"

namespace {

constexpr float kUntouched = 7.0f;
constexpr float kNoPeak = -9999.0f;

// Every gain of a loaded cut lies in -100..0, and the peak's own entry is exactly 0 (unless no value beat -9999).
void checkLoadedCut(const lobeview::GainCut& gain, float peakDb) {
  bool peakSeen = false;
  for (int i = 1; i <= lobeview::kCutPoints; ++i) {
    if (!(gain[i] >= -100.0f && gain[i] <= 0.0f)) std::abort();
    peakSeen = peakSeen || gain[i] == 0.0f;
  }
  if (peakDb != kNoPeak && !peakSeen) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lobeview::AntennaPlot plot;
  plot.elevationGain.fill(kUntouched);
  plot.elevationPeakDb = kUntouched;
  try {
    lobeview::parsePlotFile(std::string_view(reinterpret_cast<const char*>(data), size), plot);
  } catch (const lobeview::PlotFileError&) {
    return 0;
  }
  checkLoadedCut(plot.azimuthGain, plot.azimuthPeakDb);
  const bool untouched =
      std::all_of(plot.elevationGain.begin() + 1, plot.elevationGain.end(), [](float g) { return g == kUntouched; });
  if (untouched) {
    if (!plot.elevationHeader.empty() || plot.elevationPeakDb != kUntouched) std::abort();
  } else {
    checkLoadedCut(plot.elevationGain, plot.elevationPeakDb);
  }
  return 0;
}
