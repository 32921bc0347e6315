// The antenna patterns of other programs' files, read into one record: the readers of the pattern formats that
// are not plot files (planning tools, modelling programs, measurements), the recogniser that tells them apart by
// their content, and the conversion of a read pattern into the text of a plot file.
//
// Every reader is a pure function from the file's bytes to an ImportedSource or to the first line that cannot be
// read and why. Each reads its input once, in time linear in its size, and keeps at most kImportMostSamples
// samples, so that a hostile file costs no more than its size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/nec_output.h"
#include "import/pattern_record.h"

namespace lobeview {

enum class PatternFormat { planet, radioMobile, nsma, ffTab, mininecCsv, measurement };

// The format's name as messages give it ("MSI/Planet").
const char* patternFormatName(PatternFormat format);

// One cut: angles in degrees as the file counts them, brought into 0 <= angle < 360, ascending, each once (the gains
// of a repeated angle averaged), with its gain in dB.
struct ImportedCut {
  std::vector<double> angleDeg;
  std::vector<float> gainDb;
  bool empty() const { return angleDeg.empty(); }
  // True when the samples go round the whole circle, no gap wider than 10 degrees, the seam included.
  bool fullCircle() const;
};

// One frequency of a source. The azimuth cut counts from the forward direction; the elevation cut from the forward
// horizon up over the zenith (90) to the rear horizon (180) and on below (270 straight down).
struct ImportedPattern {
  std::string title;                   // header line 1
  std::optional<double> frequencyMHz;  // where the file says
  ImportedCut azimuth;
  ImportedCut elevation;               // empty when the file has none
  float elevationOfAzimuthDeg = 0.0f;  // the elevation the azimuth cut was taken at
  bool relative = false;               // gains are dB below (or against) the file's own reference, not dBi
  bool clockwise = true;               // the azimuth angles grow clockwise as seen from above (compass bearings)
};

struct ImportedSource {
  PatternFormat format = PatternFormat::measurement;
  std::vector<ImportedPattern> patterns;  // one per frequency, in the file's order
  std::vector<std::string> notes;         // what the user should know about the reading ("line 12: ...")
};

// A reader's result: the source, or the line (counted from 1; 0 for the file as a whole) and the reason.
struct ImportOutcome {
  std::optional<ImportedSource> source;
  std::size_t errorLine = 0;
  std::string error;
};

// The most samples one file may give (a cut at 0.01 degrees is 36,000): beyond, it is refused.
inline constexpr std::size_t kImportMostSamples = std::size_t(1) << 20;
// How far into a file the recogniser looks.
inline constexpr std::size_t kImportHeadBytes = 4096;

// The format of a file from its first bytes (at most kImportHeadBytes); nothing for a plot file, nec2c output or
// anything else. A table of numbers with no other mark is a measurement.
std::optional<PatternFormat> recognisePattern(std::string_view head);

ImportOutcome readPlanet(std::string_view bytes);
ImportOutcome readRadioMobile(std::string_view bytes);
ImportOutcome readNsma(std::string_view bytes);
ImportOutcome readFfTab(std::string_view bytes);
ImportOutcome readMininecCsv(std::string_view bytes);
ImportOutcome readMeasurement(std::string_view bytes);

// The -3 dB width in degrees around the cut's first largest gain, across the 0/360 seam when the cut goes round
// the whole circle; nothing when the gain does not fall by 3 dB on both sides.
std::optional<double> halfPowerWidthDeg(const ImportedCut& cut);

// The reader of a format.
ImportOutcome readPattern(PatternFormat format, std::string_view bytes);

// A plot file made of one pattern of a source.
struct ImportConversion {
  std::string plotText;        // CR LF line ends; empty on error
  std::vector<NecNote> notes;  // a lopsided azimuth pattern, relative gains, ...
  PatternRecord pattern;       // the pattern converted (its one frequency), from which plotText is made
  std::string error;
};

// The pattern at frequencyMHz (the first without; the nearest within five digits) as a plot file: the azimuth cut
// from forwardDeg (in the file's count) over the half turn counter-clockwise from it as seen from above, the
// elevation cut from the forward horizon over the top, each every 2 degrees (between samples the gain in dB is
// interpolated along the straight line).
ImportConversion convertImported(const ImportedSource& source, std::optional<float> frequencyMHz = {},
                                 float forwardDeg = 0.0f);

}  // namespace lobeview
