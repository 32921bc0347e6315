// The pens that tell antennas apart on a one-colour screen: solid, dashed, dotted, dash-dot and so on, one per
// antenna of a comparison, the same on every plot kind. Every view that draws several antennas (the overlay, the
// difference, the sweep) takes its pens from here.
#pragma once

#include <cstdint>
#include <span>

namespace lobeview {

struct Plotter;

// A pen's pattern over the points the pen plots one pen step (just under a pixel) apart: point k of a trace is lit
// when bit (k mod length) of bits is set. The solid pen lights every point.
struct PenPattern {
  std::uint32_t bits = 1;
  int length = 1;  // 1..32
  const char* name = "solid";
};

inline constexpr int kPenCount = 8;

// The pens in the order antennas take them: the first antenna's is solid.
inline constexpr PenPattern kPens[kPenCount] = {
    {0b1u, 1, "solid"},
    {0b0000'1111'1111u, 12, "dashed"},                       // 8 lit, 4 dark
    {0b0011u, 4, "dotted"},                                  // 2 lit, 2 dark
    {0b0001'1000'1111'1111u, 16, "dash-dot"},                // 8 lit, 3 dark, 2 lit, 3 dark
    {0b0000'1111'1111'1111'11u, 18, "long dash"},            // 14 lit, 4 dark
    {0b0001'1000'1100'0111'1111'1u, 21, "dash-dot-dot"},     // 8 lit, 3 dark, 2 lit, 3 dark, 2 lit, 3 dark
    {0b1111'0000u, 8, "short dash"},                         // 4 dark, 4 lit
    {0b0001'1111'0001'1111'1111'1111'1u, 25, "long-short"},  // 14 lit, 3 dark, 5 lit, 3 dark
};

inline constexpr bool penLights(const PenPattern& pen, unsigned point) {
  return ((pen.bits >> (point % static_cast<unsigned>(pen.length))) & 1u) != 0;
}

// penLinesTo with a pen pattern: the points are those penLinesTo plots, each lit only where the pattern says.
// `phase` counts the trace's points so far and is carried from one call to the next of the same trace.
// Precondition: as penLinesTo.
void penLinesToWithPen(Plotter& p, std::span<const float> xs, std::span<const float> ys, const PenPattern& pen,
                       unsigned& phase);
// A whole trace: penMoveTo(x0, y0), then penLinesTo through xs and ys, in the pen given. The solid pen takes the
// very calls a single antenna's trace always took.
void drawTraceWithPen(Plotter& p, float x0, float y0, std::span<const float> xs, std::span<const float> ys,
                      const PenPattern& pen);

}  // namespace lobeview
