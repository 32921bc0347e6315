// lobeview in a web page: the viewer's core compiled to WebAssembly. The page (web/page.js) puts the plot files
// into the module's file system, in the viewer's directory, and starts a run as the command line would; the run
// draws and reads through the page's plot driver and text console (page_front_end.h) until it ends, and may be
// started again. Only one run is under way at a time.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/portability.h"
#include "base/terminal_text.h"
#include "control/startup.h"
#include "control/viewer.h"
#include "display/display_surface.h"
#include "display/picture_scale.h"
#include "display/scripted_driver.h"
#include "plotfile/text_reader.h"
#include "web/browser_keys.h"
#include "web/nec_on_demand.h"
#include "web/page_front_end.h"
#include "web/web_sweep.h"

// clang-format off
EM_JS(void, hostFinalOutputs, (const unsigned char* page0, const unsigned char* page1, const unsigned char* shadow0,
                               const unsigned char* shadow1, int pageSize, int shadowSize), {
  Module.lobeviewHost.finalOutputs(HEAPU8.slice(page0, page0 + pageSize), HEAPU8.slice(page1, page1 + pageSize),
                                   HEAPU8.slice(shadow0, shadow0 + shadowSize),
                                   HEAPU8.slice(shadow1, shadow1 + shadowSize));
});
// clang-format on

namespace {

using namespace lobeview;

// The viewer of the run under way, for the page's questions about it; null between runs.
Viewer* running = nullptr;

// Key names (KeyboardEvent.key) separated by line feeds, as keys for the key script; unknown names are dropped.
std::vector<std::string> keyScriptOf(std::string_view names) {
  std::vector<std::string> keys;
  while (!names.empty()) {
    const std::size_t end = std::min(names.find('\n'), names.size());
    std::string key = keyForBrowserKey(names.substr(0, end));
    if (!key.empty()) keys.push_back(std::move(key));
    names.remove_prefix(std::min(end + 1, names.size()));
  }
  return keys;
}

// The names of the files the page was handed (picked or dropped), each on a line of its own: each opens by its
// content whatever it ends in.
std::string gHandedOver = "\n";

}  // namespace

extern "C" {

// name (a file the page put in the viewer's directory from a pick or a drop) opens by its content from now on, in
// this run and the next.
EMSCRIPTEN_KEEPALIVE void lobeview_hand_over(const char* name) {
  (gHandedOver += name) += '\n';  // a name handed over again is there twice, to the same effect
}

// Runs the viewer over commandLine in the current directory; returns the exit status. commandLine is one plot-file
// name, or up to eight names one a line (the files picked together: the first antenna, the comparison, the rest).
// With scripted, keyNames are typed before any live key, and the host's finalOutputs receives both pages and their
// text cells when they are used up, as --keys and --dump do.
EMSCRIPTEN_KEEPALIVE int lobeview_run(const char* commandLine, int scripted, const char* keyNames) {
  std::unique_ptr<TextConsole> console = makePageConsole();
  std::unique_ptr<PlotDriver> driver = makePageDriver();
  Viewer v(*console);
  // PgDn, PgUp and F through the sweeps the import module keeps.
  v.sweepSupport = &kPageSweepSupport;
  FrontEnd frontEnd;
  // nec2c output picked or dropped on the page opens as the command line opens it, converted by the NEC module that
  // the page loads for the first such file; the conversion's notes go to the page's error output.
  frontEnd.convertedInput =
      necOnDemandInput([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  // Why a file could not be read goes to the page's error output too, as the command line writes it.
  frontEnd.writeError = [](const std::string& line) { std::fprintf(stderr, "%s\n", terminalText(line).c_str()); };
  // The key script over the page's driver, as every front end has it: a scripted run's keys, and where they run
  // out the pages go to the host.
  ScriptedDriver keyScript(driver.get(), {});
  if (scripted != 0) {
    keyScript.setKeys(keyScriptOf(keyNames));
    keyScript.setScriptEndAction([&v] {
      hostFinalOutputs(v.surface.page(0).data(), v.surface.page(1).data(), v.surface.textShadow(0).data(),
                       v.surface.textShadow(1).data(), kPageBytes, int(v.surface.textShadow(0).size()));
    });
  }
  frontEnd.driver = &keyScript;
  frontEnd.onMissingDriver = [] {};
  attachFrontEnd(v, std::move(frontEnd));
  v.finder.handedOver = &gHandedOver;
  std::vector<std::string> names;
  for (std::string_view rest = commandLine; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    names.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  running = &v;
  const int status =
      names.size() < 2 ? runViewer(v, commandLine) : runViewer(v, names[0], names[1], std::span(names).subspan(2));
  running = nullptr;
  driver->close();
  return status;
}

// The file of the antenna on display (for the page's list of a sweep's frequencies); empty between runs.
EMSCRIPTEN_KEEPALIVE const char* lobeview_shown_file() {
  return running != nullptr ? running->antennaFileName[shownAntennaIndex(*running)].c_str() : "";
}

// The canvas's picture: the one scaler's (display/picture_scale.h) grey levels of the 32,768 page bytes at page, as
// width x height bytes into grey, which the page colours with its phosphor as the native front ends do.
EMSCRIPTEN_KEEPALIVE void lobeview_scale_page(const unsigned char* page, int width, int height, unsigned char* grey) {
  scalePageInto(page, width, height, grey);
}

// The bits of the single a value text converts to, as a plot file's value (kind 0) or as a typed number answer
// (kind 1); -1 when the text is refused. For holding the conversions against the native build's.
EMSCRIPTEN_KEEPALIVE double lobeview_value_bits(const char* text, int kind) {
  float value = 0.0f;
  bool read = true;
  if (kind == 0) {
    try {
      value = convertValueText(text);
    } catch (const PlotFileError&) {
      read = false;
    }
  } else {
    read = parseNumberAnswer(text, value);
  }
  return read ? double(bitCast<std::uint32_t>(value)) : -1.0;
}

}  // extern "C"
