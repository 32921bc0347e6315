/*
 * Shifts both cuts of a plot record in place, so repeated calls add up.
 */
#include "plotfile/antenna_plot.h"

namespace lobeview {

void lowerGains(AntennaPlot& plot, float azimuthOffsetDb, float elevationOffsetDb) {
  const double azimuthOffset = azimuthOffsetDb;
  const double elevationOffset = elevationOffsetDb;
  for (int i = 1; i <= kCutPoints; ++i) {
    // A gain of -3 with offset 2 becomes -5; a negative offset raises it.
    plot.azimuthGain[i] = static_cast<float>(double(plot.azimuthGain[i]) - azimuthOffset);
    plot.elevationGain[i] = static_cast<float>(double(plot.elevationGain[i]) - elevationOffset);
  }
}

}  // namespace lobeview
