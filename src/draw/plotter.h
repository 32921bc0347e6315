// The drawing context: what every drawing step draws with. The surface it draws on, the active plot frame (with the
// pen), the cache kept between compositions and pi/180. A step takes the Plotter it draws with and the records it
// reads (the ViewState, the working AntennaPlot), and nothing else of the viewer.
#pragma once

#include "display/display_surface.h"
#include "draw/draw_cache.h"
#include "draw/plot_frame.h"

namespace lobeview {

struct Plotter {
  // Precondition: the surface outlives the plotter.
  explicit Plotter(DisplaySurface& target) : surface(target) {}
  Plotter(const Plotter&) = delete;
  Plotter& operator=(const Plotter&) = delete;

  DisplaySurface& surface;
  PlotFrame frame;
  DrawCache cache;                // grids, radii and angles kept between compositions
  float degreesToRadians = 0.0f;  // pi/180 as start-up computes it
};

}  // namespace lobeview
