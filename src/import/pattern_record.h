// A radiation pattern as another program gives it, before it becomes a plot file: every frequency of the source,
// and at each the cuts the source holds. The readers of src/import fill it; the plot file's text (and through the
// plot-file reader the viewer's AntennaPlot) is made from it, so that a foreign pattern reaches the screen by the
// road a plot file takes. A plain record: a reader fills what its source has, and a new ability adds a field.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace lobeview {

// Gains of one cut in dBi at 2-degree steps from its first direction, each also as the source printed it, so that
// a plot file made of the cut holds the source's own digits.
struct PatternCut {
  std::string caption;                // the plot file's caption line of the cut
  std::vector<float> gainDbi;         // the gains read, one per direction
  std::vector<std::string> gainText;  // the same gains as printed; empty: printed from gainDbi
};

struct PatternAtFrequency {
  std::optional<double> frequencyMHz;  // none when the source states no frequency
  std::string environmentLine;         // plot file line 2: "Free space" (a full elevation circle) or the ground
  std::string frequencyLine;           // plot file line 3: the frequency as the viewer shows it, or empty
  // The whole circle of the azimuth cut, 0..358 degrees from the forward direction (180 gains), where the source
  // holds it.
  std::optional<PatternCut> fullAzimuth;
  // The azimuth cut as the plot file holds it: 0..180 degrees from the forward direction, 91 gains.
  PatternCut azimuth;
  // The elevation cut, 91 gains from the forward horizon over the top to the rear horizon, where the source has one.
  std::optional<PatternCut> elevation;
  // The whole circle of the elevation cut where a source in free space holds it: 180 gains 2 degrees apart from the
  // forward horizon over the zenith (90) to the rear horizon (180) and on below it through the nadir (270).
  std::optional<PatternCut> fullElevation;
  // The feed point's impedance in ohms, where the source gives it.
  std::optional<std::complex<double>> feedImpedanceOhm;
};

struct PatternRecord {
  std::string title;                            // plot file line 1
  std::vector<PatternAtFrequency> frequencies;  // in the order of the source
};

// The plot file's text of one frequency of a record: four header lines, the azimuth cut, and the elevation caption
// and cut where there is one; CR LF line ends, as the loader reads them. Precondition: at < frequencies.size().
std::string plotFileText(const PatternRecord& record, std::size_t at);

}  // namespace lobeview
