// Plot frames, gain scales and the pen.
#pragma once

#include <cstdint>
#include <span>

namespace lobeview {

struct Plotter;
struct ViewState;

struct PlotFrame {
  std::int16_t left = 103;
  std::int16_t right = 633;
  std::int16_t top = 1;
  std::int16_t bottom = 347;
  float worldWidth = 2.0f;
  float worldHeight = 2.0f;
  float spanX = 530.0f;
  float spanY = 346.0f;
  float stepX = 0.0f;
  float stepY = 0.0f;
  float penX = 0.0f;  // the pen: the last point of penMoveTo or penLineTo
  float penY = 0.0f;
};

// The frame of the plot kind in force (ViewState.polarPlot), its pen steps derived and its viewport set.
void selectFrame(Plotter& p, const ViewState& s);
void usePolarFrame(Plotter& p);
// Follows ViewState.cutoffDb (precondition: negative).
void useRectangularFrame(Plotter& p, const ViewState& s);
void applyFrame(Plotter& p);
void clearPlotPage(Plotter& p);
void setPlotWindow(Plotter& p, const ViewState& s);
float radiusForGain(const Plotter& p, const ViewState& s, float gainDb);
void penMoveTo(Plotter& p, float x, float y);
void penLineTo(Plotter& p, float x, float y);
// penLineTo(xs[i], ys[i]) for every i in turn. Precondition: xs and ys are as long.
void penLinesTo(Plotter& p, std::span<const float> xs, std::span<const float> ys);

}  // namespace lobeview
