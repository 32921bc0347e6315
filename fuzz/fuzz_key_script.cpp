// The --keys script parser: a script is refused with a reason, or becomes keys as pollKey returns them (one
// character, or code 0 and a scan code).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pldriver/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto keys = lobeview::parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!keys) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (keys->size() > size) std::abort();
  for (const std::string& key : *keys)
    if (!(key.size() == 1 || (key.size() == 2 && key[0] == '\0'))) std::abort();
  return 0;
}
