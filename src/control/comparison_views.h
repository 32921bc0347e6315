// The views of every antenna at once: the overlay (O) and the difference (D).
#pragma once

#include <array>

#include "control/view_extras.h"
#include "draw/full_circle_trace.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

struct Viewer;

// Composes the overlay or the difference view on the drawing page (composePlot's road while ViewExtras.overlay or
// .difference is set); false when nothing is plotted. Precondition: as composePlot.
bool composeComparisonView(Viewer& v);
// The dB each antenna's displayed cut is lowered by in the overlay: its distance to the strongest peak among the
// antennas that have the cut (0 for an antenna without it).
std::array<float, kMaxAntennas> overlayOffsets(const Viewer& v, bool elevation);
// Each antenna's gain minus the first antenna's, in dB, at the samples 1..91 of the displayed cut; NaN where either
// gain, against the strongest peak as the overlay draws it, is below the cutoff, or where either has no such cut.
GainCut differenceToFirst(const Viewer& v, int antenna, bool elevation);
// The same over the whole circle of the cut, where some antenna has its own (the others' cuts and their mirror
// images): index j at world x j of the whole circle's rectangular frame, angle 2j - 180 (0..180, both ends the
// back: azimuth, the bearing; elevation, from the forward horizon).
using CircleDifference = std::array<float, kCircleSamples + 1>;
CircleDifference circleDifferenceToFirst(const Viewer& v, int antenna, bool elevation = false);

}  // namespace lobeview
