// Prompt answers: the number and text parsing of readLine, and the file-name rule of the loader.
#include <cstdint>
#include <string>
#include <string_view>

#include "display/display_surface.h"
#include "plotfile/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  float number = 0.0f;
  std::string text;
  lobeview::parseNumberAnswer(line, number);
  lobeview::parseTextAnswer(line, text);
  lobeview::derivePlotFileName(line);
  return 0;
}
