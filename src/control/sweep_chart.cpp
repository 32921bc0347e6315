// The sweep chart. Up to eight small panels, three by three in the order peak gain, F/B, F/R, beamwidth, take-off,
// SWR, R, X (a panel where the antenna shown has that figure at some frequency), and the legend in the slot after
// the last. Each panel is a box with its name above it (and the value at the frequency shown at that row's end), its
// largest and smallest value beside its top and bottom corners and the sweep's first and last frequency under it; every
// antenna with a sweep is a line through its frequencies in its overlay pen (kPens, by antenna number), broken where a
// frequency lacks the figure, and a dotted upright marks the frequency shown. The lines go through the same world
// window, viewport and pen as the plots; the words through the text grid.
#include "control/sweep_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>

#include "control/composition.h"
#include "control/viewer.h"
#include "display/text_grid.h"
#include "draw/comparison_marks.h"
#include "draw/pen_style.h"
#include "draw/plot_frame.h"
#include "figures/pattern_figures.h"
#include "plotfile/loader.h"

namespace lobeview {

namespace {

constexpr float kNoFigure = std::numeric_limits<float>::quiet_NaN();

// The slots: three bands of eight text rows from row 2 (name, six rows of box, frequencies) and three columns of
// 27 cells from column 1 (six cells of values, a blank, eighteen cells of box).
constexpr int kFirstBandRow = 2;
constexpr int kBandRows = 8;
constexpr int kSlotColumns = 27;
constexpr int kValueCells = 6;
constexpr int kBoxCells = 18;
constexpr int kSlotsAcross = 3;
constexpr int kSlots = 9;
constexpr int kLegendNameCells = 19;
constexpr int kMarkerDashes = 16;

struct Panel {
  SweepFigure figure;
  const char* name;
};
constexpr Panel kPanels[] = {{kPeakGain, "Peak gain dBi"},  {kFrontToBack, "F/B dB"},   {kFrontToRear, "F/R dB"},
                             {kBeamwidth, "Beamwidth deg"}, {kTakeOff, "Take-off deg"}, {kStandingWaveRatio, "SWR"},
                             {kResistance, "R ohm"},        {kReactance, "X ohm"}};

// circleDbi: the frequency's whole azimuth circle where its halves differ (else empty), from which the azimuth's
// figures are taken as --report takes them; otherwise from the plot file's cut and its mirror image.
SweepFigures figuresOf(const std::string& plotText, std::span<const float> circleDbi,
                       const std::pair<double, double>* impedance, double z0Ohms) {
  AntennaPlot plot;
  parsePlotFile(plotText, plot);
  SweepFigures f;
  f.fill(kNoFigure);
  const GainCut& azimuth = plot.azimuthGain;
  if (circleDbi.size() == 180) {  // 2 degrees apart
    const WholeCircleFigures whole = wholeCircleFigures(circleDbi);
    f[kPeakGain] = whole.cut.peakDbi;
    f[kFrontToBack] = static_cast<float>(whole.frontToBackDb);
    f[kFrontToRear] = static_cast<float>(whole.frontToRearDb);
    SampledCut circle;
    circle.circle = true;
    circle.gainDbi.assign(circleDbi.begin(), circleDbi.end());
    const SampledFigures sampled = sampledFigures(circle);
    if (sampled.halfPower) f[kBeamwidth] = static_cast<float>(sampled.halfPower->widthDeg());
  } else {
    f[kPeakGain] = plot.azimuthPeakDb;
    f[kFrontToBack] = static_cast<float>(frontToBackDb(azimuth));
    f[kFrontToRear] = static_cast<float>(frontToRearDb(azimuth, peakIndexOf(azimuth)));
    const SampledFigures sampled = sampledFigures(sampledCutOf(azimuth, plot.azimuthPeakDb, CutShape::mirrored));
    if (sampled.halfPower) f[kBeamwidth] = static_cast<float>(sampled.halfPower->widthDeg());
  }
  if (!plot.elevationHeader.empty()) {
    const int peak = static_cast<int>(std::max_element(plot.elevationGain.begin() + 1, plot.elevationGain.end()) -
                                      plot.elevationGain.begin());
    const int deg = (peak - 1) * 2;
    f[kTakeOff] = static_cast<float>(deg <= 90 ? deg : 180 - deg);
  }
  if (impedance) {
    f[kResistance] = static_cast<float>(impedance->first);
    f[kReactance] = static_cast<float>(impedance->second);
    if (const std::optional<double> swr = standingWaveRatio(impedance->first, impedance->second, z0Ohms))
      f[kStandingWaveRatio] = static_cast<float>(*swr);
  }
  return f;
}

ConvertedSweep* sweepOfAntenna(const Viewer& v, int a) {
  ConvertedSweeps* const sweeps = v.finder.convertedInput.sweeps;
  ConvertedSweep* const sweep = sweeps ? sweeps->of(v.antennaFileName[a]) : nullptr;
  return sweep && sweep->plotTexts.size() > 1 ? sweep : nullptr;
}

// A value beside a panel, in at most kValueCells characters.
std::string valueText(float value) {
  char text[32];
  for (const char* format : {"%.1f", "%.0f", "%.0e"}) {
    std::snprintf(text, sizeof text, format, double(value));
    if (std::string(text).size() <= std::size_t(kValueCells)) break;
  }
  return text;
}

std::string frequencyText(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", mhz);
  return text;
}

void writeAt(Viewer& v, int row, int column, const std::string& text) {
  v.surface.moveCursor(row, column);
  v.surface.printText(text, false);
}

// The page pixels of a slot's box: the middle of its first and last row and cell.
struct SlotBox {
  int nameRow, valueColumn, boxColumn;
  int left, top, right, bottom;
};
SlotBox slotBox(int slot) {
  SlotBox b{};
  b.nameRow = kFirstBandRow + (slot / kSlotsAcross) * kBandRows;
  b.valueColumn = 1 + (slot % kSlotsAcross) * kSlotColumns;
  b.boxColumn = b.valueColumn + kValueCells + 1;
  b.left = (b.boxColumn - 1) * kCellWidth + kCellWidth / 2;
  b.right = (b.boxColumn + kBoxCells - 2) * kCellWidth + kCellWidth / 2;
  b.top = b.nameRow * kCellHeight + kCellHeight / 2;
  b.bottom = (b.nameRow + 5) * kCellHeight + kCellHeight / 2;
  return b;
}

// One antenna's line through a panel, in its pen, broken at every frequency without the figure.
void drawSweepLine(Plotter& p, const ConvertedSweep& sweep, const std::vector<SweepFigures>& figures,
                   SweepFigure figure, const PenPattern& pen) {
  std::vector<float> xs, ys;
  auto flush = [&] {
    if (xs.size() == 1) p.surface.plotPoint(xs[0], ys[0]);
    if (xs.size() > 1) drawTraceWithPen(p, xs[0], ys[0], std::span(xs).subspan(1), std::span(ys).subspan(1), pen);
    xs.clear();
    ys.clear();
  };
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (std::isnan(figures[i][figure])) {
      flush();
      continue;
    }
    xs.push_back(float(sweep.frequenciesMHz[i]));
    ys.push_back(figures[i][figure]);
  }
  flush();
}

void drawPanel(Viewer& v, const Panel& panel, int slot, ConvertedSweep& main) {
  Plotter& p = v.plotter;
  const SlotBox b = slotBox(slot);
  const float first = float(main.frequenciesMHz.front());
  const float last = float(main.frequenciesMHz.back());
  // The value range over every antenna's sweep, never flat.
  float low = std::numeric_limits<float>::infinity(), high = -low;
  for (int a = 0; a < v.antennaCount; ++a)
    if (ConvertedSweep* sweep = sweepOfAntenna(v, a))
      for (const SweepFigures& f : sweepFigures(*sweep, v.extras.chartZ0Ohms))
        if (!std::isnan(f[panel.figure])) low = std::min(low, f[panel.figure]), high = std::max(high, f[panel.figure]);
  if (!(high > low)) low -= 1.0f, high += 1.0f;

  std::string name = panel.name;
  if (panel.figure == kStandingWaveRatio) {
    char z0[32];
    std::snprintf(z0, sizeof z0, " %g ohm", v.extras.chartZ0Ohms);
    name += z0;
  }
  writeAt(v, b.nameRow, b.boxColumn, name.substr(0, std::size_t(kBoxCells)));
  // The shown antenna's value at the marker, at the end of the name's row: up to the cell after the box, a blank
  // before the next slot (the last cell of the page in the last column).
  const float here = sweepFigures(main, v.extras.chartZ0Ohms)[main.shown][panel.figure];
  const std::string hereText = std::isnan(here) ? "-" : valueText(here);
  if (name.size() + 1 + hereText.size() <= std::size_t(kBoxCells + 1))
    writeAt(v, b.nameRow, b.boxColumn + kBoxCells + 1 - int(hereText.size()), hereText);
  const std::string highText = valueText(high), lowText = valueText(low);
  writeAt(v, b.nameRow + 1, b.valueColumn + kValueCells - int(highText.size()), highText);
  writeAt(v, b.nameRow + 6, b.valueColumn + kValueCells - int(lowText.size()), lowText);
  const std::string from = frequencyText(main.frequenciesMHz.front());
  const std::string to = frequencyText(main.frequenciesMHz.back());
  writeAt(v, b.nameRow + 7, b.boxColumn, from);
  writeAt(v, b.nameRow + 7, b.boxColumn + kBoxCells - int(to.size()), to);
  // The unit between them where it leaves a blank either side.
  if (int(from.size() + to.size()) + 5 <= kBoxCells)
    writeAt(v, b.nameRow + 7, b.boxColumn + int(from.size()) + (kBoxCells - int(from.size() + to.size()) - 3) / 2,
            "MHz");

  PlotFrame& f = p.frame;
  f.left = std::int16_t(b.left);
  f.right = std::int16_t(b.right);
  f.top = std::int16_t(b.top);
  f.bottom = std::int16_t(b.bottom);
  f.worldWidth = static_cast<float>(double(last) - double(first));
  f.worldHeight = static_cast<float>(double(high) - double(low));
  applyFrame(p);
  v.surface.setWorldWindow(first, low, last, high);
  v.surface.drawLine(first, low, last, low);
  v.surface.drawLine(last, low, last, high);
  v.surface.drawLine(last, high, first, high);
  v.surface.drawLine(first, high, first, low);
  // A dotted line: the even sixteenths of the way from one end to the other.
  auto dotted = [&](float x0, float y0, float x1, float y1) {
    const auto along = [](float from, float to, int d) {
      return static_cast<float>(double(from) + (double(to) - double(from)) * d / kMarkerDashes);
    };
    for (int d = 0; d < kMarkerDashes; d += 2)
      v.surface.drawLine(along(x0, x1, d), along(y0, y1, d), along(x0, x1, d + 1), along(y0, y1, d + 1));
  };
  // Zero reactance, where the range crosses it.
  if (panel.figure == kReactance && low < 0.0f && high > 0.0f) dotted(first, 0.0f, last, 0.0f);
  for (int a = 0; a < v.antennaCount; ++a)
    if (ConvertedSweep* sweep = sweepOfAntenna(v, a))
      drawSweepLine(p, *sweep, sweepFigures(*sweep, v.extras.chartZ0Ohms), panel.figure, kPens[a]);
  // The marker: a dotted upright at the frequency shown.
  const float at = float(main.frequenciesMHz[main.shown]);
  dotted(at, low, at, high);
}

// The legend: a row for each antenna with a sweep, its number, its pen and its file's name; the one shown marked.
void drawChartLegend(Viewer& v, int slot, int shown) {
  const SlotBox b = slotBox(slot);
  int row = b.nameRow;
  for (int a = 0; a < v.antennaCount; ++a) {
    if (!sweepOfAntenna(v, a)) continue;
    const std::string& file = v.antennaFileName[a];
    const std::size_t slash = file.find_last_of('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string text = std::string(a == shown ? "\x10" : " ") + std::to_string(a + 1) + "       " + base;
    writeAt(v, row, b.valueColumn, text.substr(0, std::size_t(9 + kLegendNameCells)));
    drawPenSample(v.plotter, row, b.valueColumn + 3, kPens[a]);
    ++row;
  }
}

}  // namespace

const std::vector<SweepFigures>& sweepFigures(ConvertedSweep& sweep, double z0Ohms) {
  if (sweep.figures.size() != sweep.plotTexts.size()) {
    sweep.figures.clear();
    sweep.figures.reserve(sweep.plotTexts.size());
    for (std::size_t i = 0; i < sweep.plotTexts.size(); ++i) {
      std::span<const float> circle;
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
      if (i < sweep.fullAzimuthDbi.size()) circle = sweep.fullAzimuthDbi[i];
#endif
      sweep.figures.push_back(figuresOf(sweep.plotTexts[i], circle,
                                        sweep.impedanceOhms.empty() ? nullptr : &sweep.impedanceOhms[i], z0Ohms));
    }
  }
  return sweep.figures;
}

void drawSweepChart(Viewer& v) {
  Plotter& p = v.plotter;
  clearPlotPage(p);
  const PlotFrame frame = p.frame;
  const int shown = shownAntennaIndex(v);
  ConvertedSweep& main = *sweepOfAntenna(v, shown);
  const std::vector<SweepFigures>& figures = sweepFigures(main, v.extras.chartZ0Ohms);

  char at[64];
  std::snprintf(at, sizeof at, "  %.3f MHz, %zu of %zu", main.frequenciesMHz[main.shown], main.shown + 1,
                main.frequenciesMHz.size());
  const std::string title = "Sweep " + v.antennaFileName[shown];
  writeAt(v, 1, 1, title.substr(0, std::size_t(kTextColumns) - std::string(at).size()));
  writeAt(v, 1, kTextColumns + 1 - int(std::string(at).size()), at);

  int slot = 0;
  for (const Panel& panel : kPanels)
    if (std::any_of(figures.begin(), figures.end(),
                    [&](const SweepFigures& f) { return !std::isnan(f[panel.figure]); }))
      drawPanel(v, panel, slot++, main);
  if (slot < kSlots) drawChartLegend(v, slot, shown);

  p.frame = frame;
  applyFrame(p);
  // The page holds the chart, not its antenna's plot: it is composed again before that plot is shown, and a bearing
  // cursor's step has no composition to put back.
  v.cursorBase.valid = false;
  if (v.view.visiblePage == 1)
    v.view.secondPageStale = kTrue;
  else
    v.view.firstPageStale = kTrue;
  v.extras.chartCompositions = v.compositionCount;
  v.extras.chartPage = v.view.visiblePage;
}

}  // namespace lobeview
