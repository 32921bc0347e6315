/*
 * Gives callers direct access to either antenna's stored record.
 */
#include "control/viewer.h"

namespace lobeview {

// Any value but kSecondAntenna selects first; writes through the reference change v.
AntennaPlot& storedAntenna(Viewer& v, Antenna a) { return a == kSecondAntenna ? v.second : v.first; }

}  // namespace lobeview
