// Plot frames, gain scales and the pen.
#pragma once

#include <cstdint>
#include <span>

namespace lobeview {

struct Plotter;
struct ViewState;

// The two frames: the viewport of each on the page (corners inclusive) and the world extent it spans. The polar
// frame is 530 x 346 pixels, which the 4:3 screen shows round; the rectangular one leaves the text rows above and
// below it for the captions and the scale.
struct FrameBox {
  std::int16_t left, top, right, bottom;
};
inline constexpr FrameBox kPolarFrame = {103, 1, 633, 347};
inline constexpr FrameBox kRectangularFrame = {58, 21, 697, 301};
inline constexpr float kPolarWorldWidth = 2.0f;          // the unit circle's diameter, across and down
inline constexpr float kRectangularWorldWidth = 180.0f;  // degrees, 0..180; down, the cutoff's dB

struct PlotFrame {
  std::int16_t left = kPolarFrame.left;
  std::int16_t right = kPolarFrame.right;
  std::int16_t top = kPolarFrame.top;
  std::int16_t bottom = kPolarFrame.bottom;
  float worldWidth = kPolarWorldWidth;
  float worldHeight = kPolarWorldWidth;
  float spanX = float(kPolarFrame.right - kPolarFrame.left);
  float spanY = float(kPolarFrame.bottom - kPolarFrame.top);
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
