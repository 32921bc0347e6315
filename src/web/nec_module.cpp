// The page's import module: the readers and conversions of nec2c output and of the other pattern formats, in a
// WebAssembly module of their own that the page fetches only when the viewer first opens a file that is not a plot
// file. It converts with the command
// line's default cuts, as the viewer's own conversion does, and hands back what that conversion says
// (nec_result.h). It waits for nothing, so it is built without the viewer's Asyncify.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "import/nec_recognition.h"
#include "import/pattern_input.h"
#include "web/nec_result.h"

namespace {

// The last result, kept until the next conversion; the page copies it out at once.
std::string lastResult;

// The last result after its length (4 bytes, little-endian).
const char* sized() {
  const auto size = static_cast<std::uint32_t>(lastResult.size());
  lastResult.insert(0, std::string{char(size & 0xff), char((size >> 8) & 0xff), char((size >> 16) & 0xff),
                                   char((size >> 24) & 0xff)});
  return lastResult.data();
}

}  // namespace

extern "C" {

// 1 when length bytes at text (a file's first bytes) are a pattern file of a kind the module converts, else 0.
EMSCRIPTEN_KEEPALIVE int lobeview_nec_recognise(const char* text, std::size_t length) {
  return lobeview::isPatternFile(std::string_view(text, length)) ? 1 : 0;
}

// Converts length bytes of a pattern file (nec2c output or another format) at text. Returns the packed result, after
// its length (4 bytes, little-endian); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* lobeview_nec_convert(const char* text, std::size_t length) {
  using namespace lobeview;
  NecResult result;
  try {
    const std::string_view contents(text, length);
    if (!isNecOutput(contents) && isNecInputDeck(contents)) {
      // A browser cannot start a program: the deck has to be run where nec2c is.
      result.outcome = NecResult::Outcome::refused;
      result.text =
          "a NEC input deck: the web page cannot run nec2c; run nec2c -i DECK -o DECK.out on your "
          "computer and open DECK.out here";
      lastResult = packNecResult(result);
      return sized();
    }
    PatternTextConversion conversion = convertPatternText(contents, {});
    result.outcome = conversion.converted ? NecResult::Outcome::converted : NecResult::Outcome::refused;
    result.text = std::move(conversion.converted ? conversion.plotText : conversion.error);
    for (NecNote& note : conversion.notes) result.notes.push_back(std::move(note.text));
    result.errorLine = std::uint32_t(conversion.errorLine);
    lastResult = packNecResult(result);
  } catch (const std::bad_alloc&) {
    lastResult.clear();
    result = {NecResult::Outcome::outOfMemory, {}, {}, 0};
    lastResult = packNecResult(result);
  }
  return sized();
}

}  // extern "C"
