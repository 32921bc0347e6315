// The rectangular grid and its labels.
//
// Gain in dB runs up from the cutoff at the bottom edge to 0 dB at the top, angle across from 0 to 180 degrees.
// Two solid axes, dotted levels every tenth of the dB range with a dot every 2 degrees, dotted verticals every 10
// degrees with a dot every dB (every half dB for shallow cutoffs). The levels are accumulated as singles, so a
// range whose tenths do not add up exactly to 0 loses its 0 dB row.
#include "draw/rect_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

namespace lobeview {

namespace {

// One column per 2.5 degrees; the figures' last digits stand 8 columns apart, ending in column 80.
constexpr std::string_view kAngleLine =
    "0\xF8     20\xF8     40\xF8     60\xF8     80\xF8    100\xF8    120\xF8    140\xF8    160\xF8    180\xF8";

float levelStep(const ViewState& s) { return static_cast<float>(-double(s.cutoffDb) / 10.0); }

// A dot at every column on every row from the cutoff up to 0 dB, the rows accumulated as singles. The rows are
// taken a batch at a time, so that however deep the cutoff, none is left out and nothing is allocated.
void plotDotRows(Plotter& p, std::span<const float> columns, float cutoff, float spacing) {
  std::array<float, 64> rows;
  std::size_t n = 0;
  for (float level = cutoff; level <= 0.0f; level = static_cast<float>(double(level) + double(spacing))) {
    rows[n++] = level;
    if (n == rows.size()) {
      p.surface.plotPointGrid(columns, rows);
      n = 0;
    }
  }
  if (n != 0) p.surface.plotPointGrid(columns, std::span<const float>(rows.data(), n));
}

// The labels of the -50 dB cutoff a run starts with, as formatPicture writes them (the golden pages of that cutoff
// and the cached-against-uncached comparison, which formats them, hold them).
constexpr float kStartCutoffDb = -50.0f;
constexpr std::array<std::string_view, 10> kStartLevelLabels = {"  - 5", "  -10", "  -15", "  -20", "  -25",
                                                                "  -30", "  -35", "  -40", "  -45", "  -50"};

// The level labels, one a tenth of the range. Whole tens of dB get whole-number labels, anything else one decimal.
// The "-" is literal: the values are positive multiples of the step.
const std::array<std::string, 10>& levelLabels(Plotter& p, const ViewState& s) {
  LevelLabels& labels = p.cache.levelLabels;
  if (p.cache.enabled && labels.known && bitCast<std::uint32_t>(labels.cutoffDb) == bitCast<std::uint32_t>(s.cutoffDb))
    return labels.text;
  labels.known = true;
  labels.cutoffDb = s.cutoffDb;
  if (p.cache.enabled && p.cache.builtIn &&
      bitCast<std::uint32_t>(s.cutoffDb) == bitCast<std::uint32_t>(kStartCutoffDb)) {
    std::copy(kStartLevelLabels.begin(), kStartLevelLabels.end(), labels.text.begin());
    return labels.text;
  }
  const float step = levelStep(s);
  const auto wholeDb = static_cast<int>(std::trunc(s.cutoffDb));
  const std::string_view picture = wholeDb % 10 == 0 ? "  -##" : "-##.#";
  for (int i = 1; i <= 10; ++i) {
    const std::array<FormatItem, 1> items{static_cast<float>(double(i) * double(step))};
    labels.text[static_cast<std::size_t>(i - 1)] = formatPicture(picture, items);
  }
  return labels.text;
}

}  // namespace

void drawRectangularGrid(Plotter& p, const ViewState& s) {
  const float cutoff = s.cutoffDb;
  p.surface.drawLine(0.0f, cutoff, 180.0f, cutoff);
  p.surface.drawLine(0.0f, cutoff, 0.0f, 0.0f);

  // Dotted levels; none at 0 degrees, where the left axis is.
  std::array<float, 90> levelColumns;
  for (int i = 0; i < 90; ++i) levelColumns[i] = static_cast<float>(2 * (i + 1));
  const float levelSpacing = levelStep(s);
  plotDotRows(p, levelColumns, cutoff, levelSpacing);

  // Dotted verticals; the one at 180 degrees is the right edge.
  std::array<float, 18> verticalColumns;
  for (int i = 0; i < 18; ++i) verticalColumns[i] = static_cast<float>(10 * (i + 1));
  plotDotRows(p, verticalColumns, cutoff, cutoff < -29.0f ? 1.0f : 0.5f);
}

void drawRectangularAngleLabels(Plotter& p, const ViewState& s) {
  p.surface.moveCursor(23, 7);
  p.surface.printText(kAngleLine, true);
  p.surface.moveCursor(23, 1);
  p.surface.printText(s.elevationView != kFalse ? "Elev\x10" : "Azim\x10", false);
}

void drawRectangularScaleLabels(Plotter& p, const ViewState& s) {
  drawRectangularAngleLabels(p, s);

  p.surface.moveCursor(2, 3);
  p.surface.printText(" dB", true);

  // The labels follow the cutoff alone: they are formatted once per cutoff and kept in the drawing cache.
  const std::array<std::string, 10>& labels = levelLabels(p, s);
  for (int i = 1; i <= 10; ++i) {
    p.surface.moveCursor(2 * i + 2, 1);
    p.surface.printPicture(labels[static_cast<std::size_t>(i - 1)], true);
  }
}

}  // namespace lobeview
