// What every fuzz target that converts a pattern holds of the plot file it wrote: the viewer reads it, and its header
// lines hold no control character.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "plotfile/loader.h"
#include "plotfile/text_reader.h"

namespace lobeview {

inline void checkConvertedPlotText(const std::string& plotText) {
  AntennaPlot plot;
  try {
    parsePlotFile(plotText, plot);
  } catch (const PlotFileError&) {
    std::abort();  // what the conversion writes, the viewer reads
  }
  for (const std::string* line : {&plot.headerLine1, &plot.headerLine2, &plot.headerLine3, &plot.headerLine4})
    for (const char ch : *line)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) std::abort();
}

}  // namespace lobeview
