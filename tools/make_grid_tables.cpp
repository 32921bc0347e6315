// Writes src/draw/grid_tables.cpp: the polar grids of each scale and sweep and the rectangular grid of the cutoff a
// run starts with, drawn by the drawing code on a blank page in their frame and window, as the bytes they light;
// with --angles, src/draw/sample_angle_table.cpp: the sines and cosines of the sample angles with start-up's pi/180.
//
//   make_grid_tables > src/draw/grid_tables.cpp
//   make_grid_tables --angles > src/draw/sample_angle_table.cpp
//
// Run it again whenever a grid, a frame, the world window or pi/180 changes: the tests
// DrawCache.EveryBuiltInGridIsTheGridDrawnAfresh and DrawCache.TheBuiltInSampleAnglesAreTheAnglesWorkedOut fail until
// the tables are written anew.
#include <cstdio>
#include <string_view>
#include <vector>

#include "control/startup.h"
#include "display/display_surface.h"
#include "draw/draw_cache.h"
#include "draw/plot_drawing.h"
#include "draw/plot_frame.h"
#include "draw/plotter.h"
#include "draw/rect_grid.h"
#include "draw/view_state.h"
#include "pldriver/headless_driver.h"
#include "pldriver/silent_console.h"

namespace lobeview {
namespace {

void printMapping(const ViewportAndWindow& m) {
  std::printf(
      "{.left = %d, .top = %d, .right = %d, .bottom = %d, .hasWindow = %s, .xmin = %a, .ymin = %a, "
      ".xmax = %a, .ymax = %a}",
      m.left, m.top, m.right, m.bottom, m.hasWindow ? "true" : "false", double(m.xmin), double(m.ymin), double(m.xmax),
      double(m.ymax));
}

int writeAngles() {
  SilentConsole console;
  DisplaySurface surface(console);
  Plotter p(surface);
  p.degreesToRadians = computeDegreesToRadians();
  p.cache.builtIn = false;
  const SampleAngles& angles = sampleAngles(p);
  std::printf(
      "// Written by tools/make_grid_tables.cpp --angles: do not edit. std::sin and std::cos of the 91 sample angles\n"
      "// with start-up's pi/180.\n"
      "#include \"draw/draw_cache.h\"\n\nnamespace lobeview {\n\nnamespace {\n\n"
      "constexpr float kDegreesToRadians = %af;\n\n// clang-format off\nconstexpr SampleAngles kAngles = {\n",
      double(p.degreesToRadians));
  for (const auto* values : {&angles.sin, &angles.cos}) {
    std::printf("    {{");
    for (std::size_t i = 0; i < values->size(); ++i)
      std::printf("%s%a,", i % 4 == 0 ? "\n        " : " ", (*values)[i]);
    std::printf("\n    }},\n");
  }
  std::printf(
      "};\n// clang-format on\n\n}  // namespace\n\nconst SampleAngles* builtInSampleAngles(float degreesToRadians) {\n"
      "  return bitCast<std::uint32_t>(degreesToRadians) == bitCast<std::uint32_t>(kDegreesToRadians) ? &kAngles : "
      "nullptr;\n"
      "}\n\n}  // namespace lobeview\n");
  return 0;
}

int run() {
  SilentConsole console;
  HeadlessDriver driver;
  DisplaySurface surface(console);
  surface.attachDriver(&driver);
  surface.enterGraphicsMode(0, 0);
  Plotter p(surface);
  p.degreesToRadians = computeDegreesToRadians();
  p.cache.builtIn = false;

  std::vector<RecordedGrid> grids;
  for (const Flag logScale : {kTrue, kFalse}) {
    for (const std::int16_t sweep : {std::int16_t{360}, std::int16_t{180}}) {
      ViewState s;
      s.polarPlot = kTrue;
      s.logScale = logScale;
      selectFrame(p, s);
      clearPlotPage(p);
      s.sweepDegrees = sweep;
      setPlotWindow(p, s);
      p.cache = DrawCache{};
      p.cache.builtIn = false;
      drawGrid(p, s);
      for (const RecordedGrid& grid : p.cache.grids) {
        if (grid.lastUse != 0) grids.push_back(grid);
      }
    }
  }

  {
    // The rectangular grid of the cutoff a run starts with (recorded here; compositions draw the others afresh).
    ViewState s;
    s.polarPlot = kFalse;
    selectFrame(p, s);
    clearPlotPage(p);
    setPlotWindow(p, s);
    p.cache = DrawCache{};
    p.cache.builtIn = false;
    drawGridThroughCache(p, s, drawRectangularGrid, true);
    for (const RecordedGrid& grid : p.cache.grids) {
      if (grid.lastUse != 0) grids.push_back(grid);
    }
  }

  std::printf(
      "// Written by tools/make_grid_tables.cpp: do not edit. The polar grids of each scale and sweep as the bytes\n"
      "// they light on a blank page.\n"
      "#include \"draw/draw_cache.h\"\n\nnamespace lobeview {\n\nnamespace {\n\n");
  for (std::size_t g = 0; g < grids.size(); ++g) {
    std::printf("constexpr LitByte kGrid%zu[] = {", g);
    for (std::size_t i = 0; i < grids[g].pixels.size(); ++i) {
      std::printf("%s{%u, %u},", i % 8 == 0 ? "\n    " : " ", unsigned(grids[g].pixels[i].offset),
                  unsigned(grids[g].pixels[i].bits));
    }
    std::printf("\n};\n\n");
  }
  std::printf("const BuiltInGrid kGrids[] = {\n");
  for (std::size_t g = 0; g < grids.size(); ++g) {
    const GridKey& k = grids[g].key;
    std::printf(
        "    {.key = {.polar = %s, .logScale = %d, .sweepDegrees = %d, .stepX = %a, .degreesToRadians = %a, "
        ".cutoffDb = %a, .mapping = ",
        k.polar ? "true" : "false", int(k.logScale), int(k.sweepDegrees), double(k.stepX), double(k.degreesToRadians),
        double(k.cutoffDb));
    printMapping(k.mapping);
    std::printf("},\n     .pixels = kGrid%zu, .cursorX = %a, .cursorY = %a},\n", g, double(grids[g].cursorX),
                double(grids[g].cursorY));
  }
  std::printf(
      "};\n\n}  // namespace\n\nstd::span<const BuiltInGrid> builtInGrids() { return kGrids; }\n\n"
      "}  // namespace lobeview\n");
  return grids.size() == 5 ? 0 : 1;
}

}  // namespace
}  // namespace lobeview

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--angles") return lobeview::writeAngles();
  return lobeview::run();
}
