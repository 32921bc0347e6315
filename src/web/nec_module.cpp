// The page's import module: the readers and conversions of nec2c output and of the other pattern formats, in a
// WebAssembly module of their own that the page fetches only when the viewer first opens a file that is not a plot
// file. It converts as the command line's viewer does (its default cuts, every frequency of a sweep kept, the whole
// circle of a lopsided source) and hands back what that conversion says (nec_result.h). It also draws the sweep
// chart (F) of the sweeps it keeps, which the viewer's module asks for and shows: the chart's code is here, so that
// a page that shows plot files only never loads it. It waits for nothing, so it is built without Asyncify.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/sweep_chart.h"
#include "control/viewer.h"
#include "import/nec_recognition.h"
#include "import/pattern_input.h"
#include "pldriver/silent_console.h"
#include "plotfile/text_reader.h"
#include "web/nec_result.h"

namespace {

using namespace lobeview;

// The last result, kept until the next call; the page copies it out at once.
std::string lastResult;

// The last result after its length (4 bytes, little-endian).
const char* sized() {
  const std::string packed = std::move(lastResult);
  lastResult.clear();
  nec_result_detail::putText(lastResult, packed);
  return lastResult.data();
}

// The whole azimuth circle of each file converted last whose source holds one with halves that differ; and the
// whole elevation circle of each whose half below the horizon is not the mirror image of the one above.
std::vector<std::pair<std::string, std::vector<float>>> circles;
std::vector<std::pair<std::string, std::vector<float>>> elevationCircles;

// The notes of the conversion under way, each line naming the file.
std::vector<std::string> conversionNotes;

// The command line's kind of pattern file, whose sweeps stay here by file name for the chart.
ConvertedInput& patternKind() {
  static ConvertedInput kind =
      patternConvertedInput({}, [](const std::string& line) { conversionNotes.push_back(line); });
  return kind;
}

// The sweep chart is drawn on a viewer of its own that holds the antennas' names and the sweeps; it shows no
// window and writes no text outside its page.
class PageOnlyDriver : public PlotDriver {
 public:
  bool open(std::string_view) override { return true; }
  void close() override {}
  void present(const PageBytes&) override {}
  DriverKey pollKey() override { return {}; }
  void waitForInput(int) override {}
};

// The sweep of a file here, or null; a file of one frequency holds none.
ConvertedSweep* sweepOf(std::string_view name) {
  ConvertedSweep* const sweep = patternKind().sweeps->of(name);
  return sweep && sweep->plotTexts.size() > 1 ? sweep : nullptr;
}

Viewer& chartViewer() {
  static SilentConsole console;
  static PageOnlyDriver driver;
  static Viewer* v = [] {
    auto* viewer = new Viewer(console);
    viewer->surface.attachDriver(&driver);
    viewer->surface.enterGraphicsMode(0, 0);
    viewer->finder.convertedInput.sweeps = patternKind().sweeps;
    return viewer;
  }();
  return *v;
}

}  // namespace

extern "C" {

// 1 when length bytes at text (a file's first bytes) are a pattern file of a kind the module converts, else 0.
EMSCRIPTEN_KEEPALIVE int lobeview_nec_recognise(const char* text, std::size_t length) {
  return lobeview::isPatternFile(std::string_view(text, length)) ? 1 : 0;
}

// Converts length bytes of a pattern file (nec2c output or another format) at text, opened by the viewer as name.
// Returns the packed result, after its length (4 bytes, little-endian); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* lobeview_nec_convert(const char* name, const char* text, std::size_t length) {
  NecResult result;
  try {
    const std::string fileName(name);
    const std::string_view contents(text, length);
    if (!isNecOutput(contents) && isNecInputDeck(contents)) {
      // A browser cannot start a program: the deck has to be run where nec2c is.
      result.text =
          "a NEC input deck: the web page cannot run nec2c; run nec2c -i DECK -o DECK.out on your "
          "computer and open DECK.out here";
      lastResult = packNecResult(result);
      return sized();
    }
    conversionNotes.clear();
    ConvertedInput& kind = patternKind();
    try {
      std::string why;
      std::optional<std::string> plotText = kind.convert(fileName, contents, why);
      result.outcome = plotText ? NecResult::Outcome::converted : NecResult::Outcome::refused;
      result.text = plotText ? std::move(*plotText) : std::move(why);
      // The file as converted now: its circle, or none.
      for (auto* kept : {&circles, &elevationCircles})
        std::erase_if(*kept, [&](const auto& entry) { return entry.first == fileName; });
      if (plotText) {
        std::vector<float> circle = kind.takeFullAzimuth();
        if (!circle.empty()) circles.emplace_back(fileName, std::move(circle));
        std::vector<float> elevationCircle = kind.takeFullElevation();
        if (!elevationCircle.empty()) elevationCircles.emplace_back(fileName, std::move(elevationCircle));
      }
    } catch (const PlotFileError& error) {
      result.text = error.cause;
      result.errorLine = std::uint32_t(error.line);
    }
    result.notes = std::move(conversionNotes);
    lastResult = packNecResult(result);
  } catch (const std::bad_alloc&) {
    lastResult.clear();
    result = {};
    result.outcome = NecResult::Outcome::outOfMemory;
    lastResult = packNecResult(result);
  }
  return sized();
}

// Whether the file name holds a sweep here (several frequencies): 1 or 0.
EMSCRIPTEN_KEEPALIVE int lobeview_sweep_has(const char* name) { return sweepOf(name) ? 1 : 0; }

// A step through the sweeps of the viewer's antennas (antennas: count names, shown: the one on display), as the
// command line's viewer steps (control/sweep.cpp): with step +1 or -1 the antenna on display goes to its next or
// previous frequency, every other antenna with a sweep to its frequency nearest that one; with step 0 nothing moves.
// Returns, after its length: a byte, 1 when the antennas moved (each antenna's plot file then follows, ended by a
// NUL; empty for one without a sweep), 0 when nothing moved (the end of the sweep, or no sweep); then, with chart,
// the sweep chart as it now stands: the page's 32,768 bytes and its text cells.
EMSCRIPTEN_KEEPALIVE const char* lobeview_sweep(const char* const* antennas, int count, int shown, int step,
                                                int chart) {
  lastResult.clear();
  count = std::clamp(count, 0, kMaxAntennas);
  ConvertedSweep* const main = shown >= 0 && shown < count ? sweepOf(antennas[shown]) : nullptr;
  if (main == nullptr) return sized();
  const long next = long(main->shown) + step;
  if (step != 0 && next >= 0 && next < long(main->plotTexts.size())) {
    lastResult += '\1';
    const double mhz = main->frequenciesMHz[std::size_t(next)];
    for (int a = 0; a < count; ++a) {
      if (ConvertedSweep* sweep = sweepOf(antennas[a])) {
        // The nearest frequency, the first of equals.
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < sweep->frequenciesMHz.size(); ++i)
          if (std::fabs(sweep->frequenciesMHz[i] - mhz) < std::fabs(sweep->frequenciesMHz[nearest] - mhz)) nearest = i;
        sweep->shown = nearest;
        lastResult += sweep->plotTexts[nearest];
      }
      lastResult += '\0';
    }
  } else {
    lastResult += '\0';
    if (step != 0) return sized();
  }
  if (chart != 0) {
    Viewer& v = chartViewer();
    v.antennaCount = count;
    for (int a = 0; a < count; ++a) v.antennaFileName[a] = antennas[a];
    v.view.showingSecond = shown == 1 ? kTrue : kFalse;
    v.extras.furtherShown = std::int8_t(shown >= 2 ? shown : -1);
    drawSweepChart(v);
    const PageBytes& page = v.surface.page(0);
    const TextShadow& cells = v.surface.textShadow(0);
    lastResult.append(reinterpret_cast<const char*>(page.data()), page.size());
    lastResult.append(reinterpret_cast<const char*>(cells.data()), cells.size());
  }
  return sized();
}

// The whole azimuth circle of file name (ConvertedInput::takeFullAzimuth's 180 gains; elevation non-zero: the whole
// elevation circle, takeFullElevation's), after its length in bytes; none when its source is symmetric or not
// converted here. Of a sweep, the circle of the frequency lobeview_sweep stepped to, as control/sweep.cpp takes it.
EMSCRIPTEN_KEEPALIVE const char* lobeview_full_circle(const char* name, int elevation) {
  lastResult.clear();
  auto give = [](const std::vector<float>& circle) {
    lastResult.assign(reinterpret_cast<const char*>(circle.data()), circle.size() * sizeof(float));
  };
  if (const ConvertedSweep* sweep = sweepOf(name)) {
    const std::vector<std::vector<float>>& each = elevation != 0 ? sweep->fullElevationDbi : sweep->fullAzimuthDbi;
    if (sweep->shown < each.size()) give(each[sweep->shown]);
    return sized();
  }
  for (const auto& [file, circle] : elevation != 0 ? elevationCircles : circles)
    if (file == name) give(circle);
  return sized();
}

// The sweep of file name for the page's list: the index of the frequency shown, then each frequency as the
// conversion writes it ("14.150 MHz"), one a line, after their length; none when the file holds no sweep here.
EMSCRIPTEN_KEEPALIVE const char* lobeview_sweep_frequencies(const char* name) {
  lastResult.clear();
  if (const ConvertedSweep* sweep = sweepOf(name)) {
    lastResult = std::to_string(sweep->shown) + "\n";
    for (const double mhz : sweep->frequenciesMHz) lastResult += frequencyText(mhz) + "\n";
  }
  return sized();
}

}  // extern "C"
