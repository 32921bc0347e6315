// The sweep chart. Up to four panels, two by two: peak gain, front-to-back, and where every frequency has them the
// take-off angle and the SWR. Each panel is a box with its name above it, its largest and smallest value beside its
// top and bottom, and the sweep's first and last frequency under it; every antenna with a sweep is a line through its
// frequencies (the one on display solid, the others dotted), and a dotted upright marks the frequency shown. The
// lines go through the same world window, viewport and drawLine as the plots; the words through the text grid.
#include "control/sweep_chart.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>

#include "control/composition.h"
#include "control/viewer.h"
#include "draw/plot_frame.h"
#include "plotfile/loader.h"

namespace lobeview {

namespace {

constexpr float kNoFigure = std::numeric_limits<float>::quiet_NaN();
constexpr double kChartZ0Ohms = 50.0;
constexpr double kRowPixels = double(kPageHeight) / 25.0;  // a text row's height on the page
constexpr int kColumnPixels = 9;

struct Panel {
  SweepFigure figure;
  const char* name;
};
constexpr Panel kPanels[] = {{kPeakGain, "Peak gain dBi"},
                             {kFrontToBack, "F/B dB"},
                             {kTakeOff, "Take-off deg"},
                             {kStandingWaveRatio, "SWR 50 ohm"}};

std::array<float, 4> figuresOf(const std::string& plotText, const std::pair<double, double>* impedance) {
  AntennaPlot plot;
  parsePlotFile(plotText, plot);
  std::array<float, 4> f{};
  f[kPeakGain] = plot.azimuthPeakDb;
  f[kFrontToBack] = static_cast<float>(double(plot.azimuthGain[1]) - double(plot.azimuthGain[kCutPoints]));
  f[kTakeOff] = kNoFigure;
  if (!plot.elevationHeader.empty()) {
    const int peak = static_cast<int>(std::max_element(plot.elevationGain.begin() + 1, plot.elevationGain.end()) -
                                      plot.elevationGain.begin());
    const int deg = (peak - 1) * 2;
    f[kTakeOff] = static_cast<float>(deg <= 90 ? deg : 180 - deg);
  }
  f[kStandingWaveRatio] = kNoFigure;
  if (impedance && impedance->first > 0.0) {
    const std::complex<double> z(impedance->first, impedance->second);
    const double g = std::abs((z - kChartZ0Ohms) / (z + kChartZ0Ohms));
    f[kStandingWaveRatio] = static_cast<float>((1.0 + g) / (1.0 - g));
  }
  return f;
}

ConvertedSweep* sweepOfAntenna(const Viewer& v, int a) {
  ConvertedSweeps* const sweeps = v.finder.convertedInput.sweeps;
  ConvertedSweep* const sweep = sweeps ? sweeps->of(v.antennaFileName[a]) : nullptr;
  return sweep && sweep->plotTexts.size() > 1 ? sweep : nullptr;
}

std::string valueText(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", double(value));
  return text;
}

}  // namespace

const std::vector<std::array<float, 4>>& sweepFigures(ConvertedSweep& sweep) {
  if (sweep.figures.size() != sweep.plotTexts.size()) {
    sweep.figures.clear();
    for (std::size_t i = 0; i < sweep.plotTexts.size(); ++i)
      sweep.figures.push_back(
          figuresOf(sweep.plotTexts[i], sweep.impedanceOhms.empty() ? nullptr : &sweep.impedanceOhms[i]));
  }
  return sweep.figures;
}

void drawSweepChart(Viewer& v) {
  Plotter& p = v.plotter;
  clearPlotPage(p);
  const int shown = shownAntennaIndex(v);
  ConvertedSweep& main = *sweepOfAntenna(v, shown);
  // The panels every frequency of the antenna shown has.
  std::vector<Panel> panels;
  for (const Panel& panel : kPanels) {
    const auto& figures = sweepFigures(main);
    if (std::all_of(figures.begin(), figures.end(), [&](const auto& f) { return !std::isnan(f[panel.figure]); }))
      panels.push_back(panel);
  }
  const double first = main.frequenciesMHz.front();
  const double last = main.frequenciesMHz.back();
  v.surface.moveCursor(1, 1);
  v.surface.printText(("Sweep " + v.antennaFileName[shown]).substr(0, 80), false);

  for (std::size_t k = 0; k < panels.size(); ++k) {
    const Panel& panel = panels[k];
    // Two by two: text rows 3..11 and 14..22, columns 8..39 and 49..80.
    const int row = k < 2 ? 3 : 14;
    const int column = k % 2 == 0 ? 8 : 49;
    const int left = (column - 1) * kColumnPixels;
    const int right = left + 31 * kColumnPixels;
    const int top = int(std::lround(row * kRowPixels));
    const int bottom = int(std::lround((row + 8) * kRowPixels));
    // The value range over every antenna's sweep, never flat.
    float low = std::numeric_limits<float>::infinity(), high = -low;
    for (int a = 0; a < v.antennaCount; ++a)
      if (ConvertedSweep* sweep = sweepOfAntenna(v, a))
        for (const auto& f : sweepFigures(*sweep))
          if (!std::isnan(f[panel.figure]))
            low = std::min(low, f[panel.figure]), high = std::max(high, f[panel.figure]);
    if (!(high > low)) low -= 1.0f, high += 1.0f;

    v.surface.moveCursor(row, column);
    v.surface.printText(panel.name, false);
    v.surface.moveCursor(row + 1, column - 7);
    v.surface.printText(valueText(high), false);
    v.surface.moveCursor(row + 8, column - 7);
    v.surface.printText(valueText(low), false);
    char mhz[24];
    std::snprintf(mhz, sizeof mhz, "%.3f", first);
    v.surface.moveCursor(row + 9, column);
    v.surface.printText(mhz, false);
    std::snprintf(mhz, sizeof mhz, "%.3f MHz", last);
    v.surface.moveCursor(row + 9, column + 31 - int(std::string(mhz).size()));
    v.surface.printText(mhz, false);

    v.surface.setViewport(left, top + int(kRowPixels), right, bottom);
    v.surface.setWorldWindow(float(first), low, float(last), high);
    v.surface.drawLine(float(first), low, float(last), low);
    v.surface.drawLine(float(last), low, float(last), high);
    v.surface.drawLine(float(last), high, float(first), high);
    v.surface.drawLine(float(first), high, float(first), low);
    for (int a = 0; a < v.antennaCount; ++a) {
      ConvertedSweep* sweep = sweepOfAntenna(v, a);
      if (!sweep) continue;
      const auto& figures = sweepFigures(*sweep);
      for (std::size_t i = 1; i < figures.size(); ++i) {
        if (a != shown && i % 2 == 0) continue;  // another antenna: every other segment
        const float y0 = figures[i - 1][panel.figure], y1 = figures[i][panel.figure];
        if (std::isnan(y0) || std::isnan(y1)) continue;
        v.surface.drawLine(float(sweep->frequenciesMHz[i - 1]), y0, float(sweep->frequenciesMHz[i]), y1);
      }
    }
    // The marker: a dotted upright at the frequency shown.
    const float at = float(main.frequenciesMHz[main.shown]);
    const float step = (high - low) / 16.0f;
    for (int d = 0; d < 16; d += 2) v.surface.drawLine(at, low + step * float(d), at, low + step * float(d + 1));
  }
}

}  // namespace lobeview
