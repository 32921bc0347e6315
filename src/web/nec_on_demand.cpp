#include "web/nec_on_demand.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

#include "import/pattern_input.h"
#include "plotfile/text_reader.h"
#include "web/nec_result.h"

// The host's necModule() gives the NEC module (loaded once, on the first call); its result is copied into this
// module's memory. Null when the module could not be loaded or the text does not fit in its memory (*resultSize
// then says which: 0 not loaded, 1 out of memory).
// clang-format off
EM_ASYNC_JS(char*, hostConvertNec, (const char* name, const char* text, std::size_t length, std::size_t* resultSize), {
  let nec;
  try {
    nec = await Module.lobeviewHost.necModule();
  } catch (error) {
    console.error(`lobeview: the NEC module could not be loaded: ${error}`);
    HEAPU32[resultSize >> 2] = 0;
    return 0;
  }
  // Kept for the calls that follow a conversion (sweeps, full circles: web_sweep.cpp), which need not wait, with the
  // copies they take: a C string of this module into the NEC module's memory (its pointer there, for its _free;
  // 0 when it does not fit), and the NEC module's answer after its length into this module's (null when it is
  // empty or does not fit; the length stays before it, 4 bytes little-endian).
  Module.lobeviewNec = nec;
  Module.necString = (at) => {
    let end = at;
    while (HEAPU8[end]) ++end;
    const copy = nec._malloc(end - at + 1);
    if (copy) nec.HEAPU8.set(HEAPU8.subarray(at, end + 1), copy);
    return copy;
  };
  Module.necAnswer = (packed) => {
    const size = nec.HEAPU32[packed >> 2];
    const answer = size === 0 ? 0 : _malloc(size + 4);
    if (answer) HEAPU8.set(nec.HEAPU8.subarray(packed, packed + 4 + size), answer);
    return answer;
  };
  let nameLength = 1;
  while (HEAPU8[name + nameLength - 1]) ++nameLength;
  const input = nec._malloc(Math.max(length, 1) + nameLength);
  if (!input) {
    HEAPU32[resultSize >> 2] = 1;
    return 0;
  }
  nec.HEAPU8.set(HEAPU8.subarray(text, text + length), input);
  nec.HEAPU8.set(HEAPU8.subarray(name, name + nameLength), input + Math.max(length, 1));
  const packed = nec._lobeview_nec_convert(input + Math.max(length, 1), input, length);
  nec._free(input);
  const size = nec.HEAPU32[packed >> 2];
  const copy = _malloc(Math.max(size, 1));
  if (!copy) {
    HEAPU32[resultSize >> 2] = 1;
    return 0;
  }
  HEAPU8.set(nec.HEAPU8.subarray(packed + 4, packed + 4 + size), copy);
  HEAPU32[resultSize >> 2] = size;
  return copy;
});
// Whether the NEC module takes a file of these first bytes; when it cannot be loaded, it takes every file, whose
// conversion then says so.
EM_ASYNC_JS(int, hostRecognisePattern, (const char* text, std::size_t length), {
  let nec;
  try {
    nec = await Module.lobeviewHost.necModule();
  } catch (error) {
    return 1;
  }
  const input = nec._malloc(Math.max(length, 1));
  if (!input) return 0;
  nec.HEAPU8.set(HEAPU8.subarray(text, text + length), input);
  const taken = nec._lobeview_nec_recognise(input, length);
  nec._free(input);
  return taken;
});
// clang-format on

namespace lobeview {

namespace {

NecResult convertInNecModule(const std::string& fileName, std::string_view contents) {
  std::size_t size = 0;
  char* packed = hostConvertNec(fileName.c_str(), contents.data(), contents.size(), &size);
  if (packed == nullptr) {
    if (size == 1) throw std::bad_alloc();
    return {NecResult::Outcome::refused,
            "the reader of pattern files (nec2c output and others) could not be loaded",
            {},
            0};
  }
  std::optional<NecResult> result = unpackNecResult(std::string_view(packed, size));
  std::free(packed);
  if (!result) return {NecResult::Outcome::refused, "the reader of pattern files gave no answer", {}, 0};
  if (result->outcome == NecResult::Outcome::outOfMemory) throw std::bad_alloc();
  return std::move(*result);
}

}  // namespace

ConvertedInput necOnDemandInput(std::function<void(const std::string&)> notes) {
  ConvertedInput kind;
  kind.headBytes = kPatternHeadBytes;
  // A file that is not a plot file is asked of the module, which is loaded for it: a plot file never loads it.
  kind.recognise = [](std::string_view head) { return hostRecognisePattern(head.data(), head.size()) != 0; };
  // The sweeps stay in the module (web_sweep.cpp steps through them there).
  kind.convert = [notes = std::move(notes)](const std::string& fileName, std::string_view contents,
                                            std::string& why) -> std::optional<std::string> {
    NecResult conversion = convertInNecModule(fileName, contents);
    // Each note names the file already.
    for (const std::string& note : conversion.notes)
      if (notes) notes(note);
    if (conversion.outcome != NecResult::Outcome::converted && conversion.errorLine > 0) {
      PlotFileError error;
      error.kind = PlotFileError::Kind::file;
      error.line = conversion.errorLine;
      error.cause = std::move(conversion.text);
      throw error;
    }
    if (conversion.outcome != NecResult::Outcome::converted) {
      why = std::move(conversion.text);
      return std::nullopt;
    }
    return std::move(conversion.text);
  };
  return kind;
}

}  // namespace lobeview
