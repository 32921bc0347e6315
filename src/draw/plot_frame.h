// Plot frames, gain scales and the pen.
#pragma once

#include <cstdint>

namespace lobeview {

struct Viewer;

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

void selectFrame(Viewer& v);
void usePolarFrame(Viewer& v);
void useRectangularFrame(Viewer& v);
void applyFrame(Viewer& v);
void clearPlotPage(Viewer& v);
void setPlotWindow(Viewer& v);
float radiusForGain(const Viewer& v, float gainDb);
void penMoveTo(Viewer& v, float x, float y);
void penLineTo(Viewer& v, float x, float y);

}  // namespace lobeview
