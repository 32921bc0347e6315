// Every pattern file that is not a plot file, as one kind of file the viewer opens by name: nec2c output and the
// formats of pattern_source.h, told apart by their content and converted in memory into a plot file's text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/nec_import.h"
#include "import/nec_output.h"
#include "import/nec_recognition.h"
#include "import/pattern_source.h"
#include "plotfile/plot_file_name.h"

namespace lobeview {

// How far into a file patternFileKind looks.
inline constexpr std::size_t kPatternHeadBytes =
    kImportHeadBytes > kNecBannerLookBytes ? kImportHeadBytes : kNecBannerLookBytes;

// True when a file's first bytes (at most kPatternHeadBytes) are nec2c's (output or a deck) or a pattern of another
// format.
bool isPatternFile(std::string_view head);

// One pattern file as a plot file's text: nec2c output converted with the cuts given, any other format with its
// frequency and forward direction (a NEC deck is not run here: see patternConvertedInput).
struct PatternTextConversion {
  bool converted = false;
  std::string plotText;        // CR LF line ends
  std::vector<NecNote> notes;  // what the user should know also when the conversion succeeds
  std::size_t errorLine = 0;   // the line the reading failed at (from 1); 0: the file as a whole
  std::string error;           // why nothing was converted
  // The whole azimuth circle where the source holds one whose halves differ by more than the asymmetry note's
  // 0.5 dB: 180 gains in dBi, 2 degrees apart counter-clockwise from forward as seen from above.
  std::vector<float> fullAzimuthDbi;
  // The whole elevation circle where a source in free space holds one whose half below the horizon is not the
  // mirror image of the one above by more than 0.5 dB: 180 gains in dBi from the forward horizon over the zenith.
  std::vector<float> fullElevationDbi;
};
// sweep, when given, receives each frequency's plot file of a file of another format that holds several.
PatternTextConversion convertPatternText(std::string_view contents, const NecCutOptions& cuts,
                                         ConvertedSweep* sweep = nullptr);

// The kind of file the viewer and the report open besides plot files: nec2c's files as necConvertedInput takes them
// (a deck run by runDeck), every other format through convertPatternText. What a conversion has to say goes to
// notes, each line naming the file. A file that cannot be read throws the loader's PlotFileError with its line.
ConvertedInput patternConvertedInput(const NecCutOptions& cuts, std::function<void(const std::string&)> notes,
                                     NecDeckRunner runDeck = {});

// Throws the loader's PlotFileError for a conversion that failed at a line; returns for any other.
void throwAtLine(const PatternTextConversion& conversion);

}  // namespace lobeview
