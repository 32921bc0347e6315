// NEC-2 listings (nec2c's, NEC-2D's, the original Fortran NEC-2's): read whole and read in two pieces cut anywhere
// (the same output), then converted; a converted plot file loads and its header lines hold no control character.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "converted_plot.h"
#include "import/nec_output.h"

namespace {

bool sameOutput(const lobeview::NecOutput& a, const lobeview::NecOutput& b) {
  if (a.firstComment != b.firstComment || a.setsSeen != b.setsSeen || a.frequencies != b.frequencies ||
      a.error != b.error || a.errorLine != b.errorLine || a.dialect != b.dialect || a.lastLine != b.lastLine ||
      a.sets.size() != b.sets.size())
    return false;
  for (std::size_t i = 0; i < a.sets.size(); ++i)
    if (a.sets[i].totalGain != b.sets[i].totalGain || *a.sets[i].environment != *b.sets[i].environment) return false;
  return true;
}

void checkConversion(const lobeview::NecConversion& c) {
  if (!c.converted) {
    if (c.error.empty() || !c.plotText.empty()) std::abort();
    return;
  }
  lobeview::checkConvertedPlotText(c.plotText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lobeview::NecOutput whole = lobeview::parseNecOutput(text);

  lobeview::NecOutputParser pieces;
  const std::size_t cut = size == 0 ? 0 : data[0] * size / 256;
  pieces.feed(text.substr(0, cut));
  pieces.feed(text.substr(cut));
  if (!sameOutput(whole, pieces.finish())) std::abort();
  // A line refused is a line of the text.
  if (whole.errorLine > std::size_t(std::count(text.begin(), text.end(), '\n')) + 1) std::abort();

  checkConversion(lobeview::convertNecOutput(whole, std::nullopt, std::nullopt));
  checkConversion(lobeview::convertNecOutput(whole, 30.0f, std::nullopt));
  // Each frequency the output states converts as --all-frequencies asks for it: its own double, whatever its size.
  if (!whole.frequencies.empty()) {
    checkConversion(lobeview::convertNecOutput(whole, std::nullopt, whole.frequencies.front()));
    checkConversion(lobeview::convertNecOutput(whole, std::nullopt, whole.frequencies.back()));
  }
  return 0;
}
