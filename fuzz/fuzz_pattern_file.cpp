// Pattern files of other formats: the recogniser on the first bytes, then every reader on the whole (not only the
// one recognised, so that each meets every shape of input); a reading either gives a pattern or a reason at a line
// the text has, and a pattern converted into a plot file loads and its header lines hold no control character; the
// quick reading of a row of plain decimals gives what the general one gives.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "converted_plot.h"
#include "import/import_text.h"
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

// The quick reading of a row gives what splitting it and reading each field gives, wherever it gives anything.
void checkRows(std::string_view text) {
  lobeview::ImportLines lines(text);
  for (int n = 0; n < 16; ++n) {  // the first lines hold every shape the input has
    const auto line = lines.next();
    if (!line) return;
    for (const char separator : {' ', ',', ';', '\t'}) {
      for (const bool comma : {false, true}) {
        constexpr unsigned kWanted = 0b1011, kSingles = 0b1000;
        double quick[4] = {};
        if (!lobeview::plainRow(*line, separator, comma, kWanted, kSingles, quick)) continue;
        const auto fields = lobeview::splitFields(*line, std::string_view(&separator, 1));
        if (fields.size() < 4) std::abort();
        for (std::size_t i = 0; i < 4; ++i) {
          if ((kWanted >> i & 1) == 0) continue;
          const std::optional<double> general = (kSingles >> i & 1) != 0
                                                    ? std::optional<double>(lobeview::importGain(fields[i], comma))
                                                    : lobeview::importNumber(fields[i], comma);
          if (!general || std::memcmp(&*general, &quick[i], sizeof(double)) != 0) std::abort();
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)lobeview::recognisePattern(text.substr(0, lobeview::kImportHeadBytes));
  checkRows(text);
  for (const lobeview::PatternFormat format :
       {lobeview::PatternFormat::planet, lobeview::PatternFormat::radioMobile, lobeview::PatternFormat::nsma,
        lobeview::PatternFormat::ffTab, lobeview::PatternFormat::mininecCsv, lobeview::PatternFormat::measurement})
    checkReading(lobeview::readPattern(format, text), text);
  // The road the viewer takes, nec2c's files included.
  const lobeview::PatternTextConversion road = lobeview::convertPatternText(text, {});
  if (road.converted == road.plotText.empty()) std::abort();
  return 0;
}
