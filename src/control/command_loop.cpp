// The command loop: one key at a time, each run to its end before the next is taken.
//
// Keys come from pollKey as strings: one character for a key with a character code, code 0 and the scan code for
// function and cursor keys. Letters act in either case; Enter, Esc, Space and F1 only by their codes. A key that
// means nothing here, or nothing in the current plot kind, gets the "Help F1" hint and changes nothing.
#include "control/command_loop.h"

#include <array>
#include <cmath>
#include <string>

#include "control/comparison.h"
#include "control/comparison_keys.h"
#include "control/composition.h"
#include "control/new_keys_box.h"
#include "control/startup.h"
#include "control/sweep.h"
#include "control/viewer.h"
#include "display/key_codes.h"
#include "draw/plot_frame.h"

namespace lobeview {

namespace {

using keys::kEnterKey;
using keys::kEscKey;
using keys::kF1Key;

// The cutoff's magnitude is bounded on both sides: above 200 dB the dotted grid would take unbounded time (the
// loader's floor is -100 dB and relative-gain offsets lower a cut further, so 200 leaves room), and closer to 0
// than 0.1 dB the level steps and pen steps of the rectangular plot shrink towards nothing and its loops towards
// forever. Answers outside are refused and read again.
constexpr float kLargestCutoffDb = 200.0f;
constexpr float kSmallestCutoffDb = 0.1f;

bool isLetter(std::string_view key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

// A line of the help panel: the text between the two vertical bars, 26 characters.
std::string panelLine(std::string_view inner) {
  std::string line = "\xB3";
  line += inner;
  line += "\xB3";
  return line;
}

std::string panelBorder(char left, char right) {
  std::string line(1, left);
  line.append(26, '\xC4');
  line += right;
  return line;
}

}  // namespace

int commandLoop(Viewer& v) {
  for (;;) {
    const DriverKey key = v.surface.pollDriverKey();
    // The window was closed or the key script ran out: a normal end.
    if (key.status == KeyStatus::quit) return exitViewer(v);
    if (key.status == KeyStatus::none) {
      // A watched file that changed and has settled is read again; with nothing pending, wait inside the driver
      // for the next event (or for a watched file's change, or for one to settle) instead of spinning a core.
      if (v.idle != nullptr)
        v.idle(v);
      else
        v.surface.waitForInput();
      continue;
    }
    if (const std::optional<int> status = dispatchKey(v, key.key)) return *status;
    nameShownAntenna(v);  // A, Space, N and P may each have put the other antenna on display
  }
}

std::optional<int> dispatchKey(Viewer& v, std::string_view key) {
  ViewState& s = v.view;
  if (key == " ") {
    switchAntennas(v);
  } else if (key == kEscKey) {
    return exitViewer(v);
  } else if (isLetter(key, 'P')) {
    s.polarPlot = toggled(s.polarPlot);
    selectFrame(v.plotter, v.view);
    redrawPlotsKeepingShown(v);
  } else if (isLetter(key, 'N') && s.comparisonLoaded) {
    toggleRelativeGain(v);
  } else if (isLetter(key, 'L') && s.polarPlot) {
    s.logScale = toggled(s.logScale);
    redrawPlotsKeepingShown(v);
  } else if (isLetter(key, 'Y') && !s.polarPlot) {
    promptCutoff(v);
  } else if (isLetter(key, 'A')) {
    loadComparison(v);
  } else if (key == kF1Key) {
    showHelpPanel(v);
  } else if (key == kEnterKey) {
    s.elevationView = toggled(s.elevationView);
    redrawPlotsKeepingShown(v);
  } else if (dispatchComparisonKey(v, key)) {
    // +, O, D and the bearing cursor: keys the old viewer answered with the hint
  } else if (!v.sweepSupport || !v.sweepSupport->key(v, key)) {
    showHelpHint(v);
  }
  return std::nullopt;
}

void showHelpHint(Viewer& v) {
  if (v.view.polarPlot)
    v.surface.moveCursor(13, 2);
  else
    v.surface.moveCursor(19, 12);
  v.surface.printText("Help F1", false);
}

void showHelpPanel(Viewer& v) {
  if (v.view.showingSecond)
    v.view.secondPageStale = kTrue;
  else
    v.view.firstPageStale = kTrue;

  static const std::string top = panelBorder('\xDA', '\xBF');
  static const std::string enter = panelLine(" <Enter>  Switch az/el    ");
  static const std::string polar = panelLine("    P     Polar/rect plot ");
  static const std::string log = panelLine("    L     Log/linear dB   ");
  static const std::string cutoff = panelLine("    Y     Y-axis cutoff   ");
  static const std::string normalize = panelLine("    N     Normalize gain  ");
  static const std::string another = panelLine("    A     Another antenna ");
  static const std::string space = panelLine(" <Space>  Switch antennas ");
  static const std::string esc = panelLine("  <Esc>   Exit plot       ");
  static const std::string bottom = panelBorder('\xC0', '\xD9');

  constexpr int column = 51;
  int r = 2;
  auto line = [&](int row, const std::string& text) {
    v.surface.moveCursor(row, column);
    v.surface.printText(text, true);
  };
  line(r, top);
  line(r + 1, enter);
  line(r + 2, polar);
  line(r + 3, v.view.polarPlot ? log : cutoff);
  if (v.view.comparisonLoaded)
    line(r + 4, normalize);
  else
    r -= 1;  // no gap where the N line would stand
  line(r + 5, another);
  line(r + 6, space);
  line(r + 7, esc);
  line(r + 8, bottom);
  // The keys added since, beside the old panel, which stays as it was.
  showNewKeysBox(v);
}

void promptCutoff(Viewer& v) {
  clearPlotPage(v.plotter);
  v.surface.moveCursor(7, 10);
  const FormatItem items[] = {v.view.cutoffDb};
  v.surface.printFormatted("Enter Y-axis gain cutoff [now ### dB]: ", items, false);

  float number = 0.0f;
  for (;;) {
    number = v.surface.readLine("", false, AnswerKind::number).number;
    const float magnitude = std::fabs(number);
    if (number == 0.0f || (magnitude >= kSmallestCutoffDb && magnitude <= kLargestCutoffDb)) break;
    v.surface.printText("Redo from start", true);
  }
  if (number != 0.0f) {
    v.view.cutoffDb = -std::fabs(number);
    useRectangularFrame(v.plotter, v.view);
  }
  redrawPlotsKeepingShown(v);
}

}  // namespace lobeview
