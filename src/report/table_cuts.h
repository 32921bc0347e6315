// The cuts of an nec2c pattern table at the table's own sampling, for the figures that must not depend on it.
#pragma once

#include <optional>

#include "figures/pattern_figures.h"
#include "import/nec_output.h"

namespace lobeview {

struct TableCuts {
  std::optional<SampledCut> azimuth;    // angles from the forward direction
  long azimuthThetaCenti = 9000;        // the cone the azimuth cut lies on
  std::optional<SampledCut> elevation;  // angles from the forward horizon up (a circle in free space)
};

// The azimuth cut on the cone the conversion takes (elevationDeg, else the horizon in free space, else the
// elevation of the largest gain among those with a whole cut) and the elevation cut in the vertical plane through
// forwardDeg, each where the table holds it at one even step (a cut of 0..180 degrees mirrored into the circle, as
// the viewer shows it).
TableCuts tableCuts(const NecPatternSet& set, const NecCutOptions& cuts);

}  // namespace lobeview
