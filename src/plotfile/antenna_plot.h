// One antenna's pattern as loaded from a plot file.
#pragma once

#include <array>
#include <string>

namespace lobeview {

inline constexpr int kCutPoints = 91;  // 0..180 degrees in 2-degree steps

// Gains are indexed 1..91 as the plot file counts them (index i at (i - 1) * 2 degrees); element 0 is unused.
using GainCut = std::array<float, kCutPoints + 1>;

// A peak in dBi plus this is the peak in dBd: a half-wave dipole's gain over the isotropic radiator. The annotation
// and the report both give peaks in dBd.
inline constexpr float kDbiToDbd = -2.14f;

struct AntennaPlot {
  std::string headerLine1;         // the title
  std::string headerLine2;         // first character "F"/"f": the elevation cut is a full circle
  std::string headerLine3;         // without its leading blanks
  std::string headerLine4;         // the azimuth caption
  std::string elevationHeader;     // the elevation caption; empty: no elevation cut
  std::string azimuthPeakLabel;    // "Forward" or "Maximum"
  std::string elevationPeakLabel;  // "Forward" or "Maximum"
  GainCut azimuthGain{};           // dB relative to the cut's peak, -100..0 after a load
  GainCut elevationGain{};         // dB relative to the cut's peak, -100..0 after a load
  float azimuthPeakDb = 0.0f;      // dBi
  float elevationPeakDb = 0.0f;    // dBi
};

// Lowers every gain of the azimuth and the elevation cut by its offset (not clamped: an offset may take them below
// the -100 dB floor of a load), each gain rounded to a single once. The peaks stay the antenna's own.
void lowerGains(AntennaPlot& plot, float azimuthOffsetDb, float elevationOffsetDb);

}  // namespace lobeview
