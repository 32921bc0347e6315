// The --keys script parser.
#include <cstdint>
#include <string>
#include <string_view>

#include "pldriver/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  lobeview::parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size), error);
  return 0;
}
