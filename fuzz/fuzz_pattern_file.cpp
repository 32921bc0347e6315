// Pattern files of other formats: the recogniser on the first bytes, then every reader on the whole (not only the
// one recognised, so that each meets every shape of input); a reading either gives a pattern or a reason at a line
// the text has, and a pattern converted into a plot file loads and its header lines hold no control character.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "converted_plot.h"
#include "import/pattern_input.h"
#include "import/pattern_source.h"

namespace {

void checkReading(const lobeview::ImportOutcome& read, std::string_view text) {
  if (!read.source) {
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n' || c == '\r';
    if (read.error.empty() || read.errorLine > lines) std::abort();
    return;
  }
  const lobeview::ImportConversion conversion = lobeview::convertImported(*read.source);
  if (!conversion.error.empty()) {
    if (!conversion.plotText.empty()) std::abort();
    return;
  }
  lobeview::checkConvertedPlotText(conversion.plotText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)lobeview::recognisePattern(text.substr(0, lobeview::kImportHeadBytes));
  for (const lobeview::PatternFormat format :
       {lobeview::PatternFormat::planet, lobeview::PatternFormat::radioMobile, lobeview::PatternFormat::nsma,
        lobeview::PatternFormat::ffTab, lobeview::PatternFormat::mininecCsv, lobeview::PatternFormat::measurement})
    checkReading(lobeview::readPattern(format, text), text);
  // The road the viewer takes, nec2c's files included.
  const lobeview::PatternTextConversion road = lobeview::convertPatternText(text, {});
  if (road.converted == road.plotText.empty()) std::abort();
  return 0;
}
