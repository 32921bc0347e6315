// The antennas beyond the old two: adding one (+), stepping through all of them (Space), and relative gain over
// all of them (N).
#pragma once

namespace lobeview {

struct Viewer;

// The dB an antenna's cut is lowered by when composed (relative gain). Precondition: 0 <= antenna < 8.
float azimuthOffsetOf(const Viewer& v, int antenna);
float elevationOffsetOf(const Viewer& v, int antenna);
// Relative gain over three or more antennas: in each cut every antenna is lowered by its distance to the strongest
// peak there; an antenna without an elevation cut, and every antenna's elevation cut while none has one, keep 0.
void computeOffsetsOfMany(Viewer& v);
// All offsets back to 0.
void clearOffsets(Viewer& v);
// The + key: another antenna through the comparison prompt; with one antenna it is A. Precondition: fewer than
// eight antennas are stored.
void addAntenna(Viewer& v);
// addAntenna's steps before its file prompt (the other page shown and cleared, "Comparison plot") and after it (the
// file loaded in v.working stored as the next antenna and plotted). Precondition: two to seven antennas stored.
void beginAddedAntenna(Viewer& v);
void finishAddedAntenna(Viewer& v);
// Space with three or more antennas: the next antenna in turn, the first after the last. The old two keep their
// pages and are flipped to when their page still holds them; a further antenna is drawn on the hidden page.
void stepAntennas(Viewer& v);
// After a change that every antenna's plot follows (P, L, Y, Enter, N) while a further antenna is on display, or
// with three or more antennas in relative gain: the shown antenna is recomposed in place and the other page is
// marked stale, so that Space redraws it.
void redrawShownAndMarkOther(Viewer& v);

}  // namespace lobeview
