// Prompt answers: the number and text parsing of readLine, the file-name rule of the loader, and the window's
// typed text (UTF-8) turned into code page 437 keys, and the UTF-8 decoder and encoder under a title or a file name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/code_page_437.h"
#include "display/display_surface.h"
#include "pldriver/window_driver.h"
#include "plotfile/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  float number = 0.0f;
  std::string text;
  // An accepted number is always one a single holds.
  if (lobeview::parseNumberAnswer(line, number) && !std::isfinite(number)) std::abort();
  if (lobeview::parseTextAnswer(line, text) && text.size() > line.size()) std::abort();
  const lobeview::PlotFileName name = lobeview::derivePlotFileName(line);
  if (name.fileName.size() < 4 || name.fileName.compare(name.fileName.size() - 4, 4, ".plt") != 0) std::abort();
  // Every key typed in the window is one printable code: never an Enter, Esc or Backspace in disguise.
  for (const char c : lobeview::textInputToCp437(line))
    if (static_cast<unsigned char>(c) < 32 || c == 127) std::abort();
  // Any bytes come out as well-formed UTF-8; a UTF-8 title becomes one code per character and back the same,
  // save for what the code page lacks and for control codes (a title's arrows and smileys stay their codes).
  if (!lobeview::isWellFormedUtf8(lobeview::utf8WithReplacements(line))) std::abort();
  if (lobeview::isUtf8Text(line)) {
    const std::string codes = lobeview::utf8TextToCp437(line);
    if (codes.size() >= line.size()) std::abort();  // at least one character had more than one byte
    const std::string back = lobeview::cp437TextToUtf8(codes);
    const bool printable = std::all_of(codes.begin(), codes.end(), [](char c) {
      const auto code = static_cast<unsigned char>(c);
      return code >= 32 && code != 127 && c != '?';
    });
    if (printable && back != line) std::abort();
  }
  return 0;
}
