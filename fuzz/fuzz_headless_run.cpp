// A whole headless run: plot-file bytes and a key script, so that every view is composed from whatever gains a file
// can hold (huge, subnormal, -0, above 0 dB) and every command runs on them, comparisons and relative gain included.
//
// Input: the plot file, then a 0 byte, then the keys, each byte choosing one command.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "control/startup.h"
#include "control/viewer.h"
#include "pldriver/silent_console.h"
#include "pldriver/headless_driver.h"

namespace {

std::string plotPath() {
  static const std::string path = "/tmp/lobeview-fuzz-" + std::to_string(getpid());
  return path;
}

void typeLine(std::vector<std::string>& keys, const std::string& line) {
  for (char c : line) keys.emplace_back(1, c);
  keys.emplace_back("\r");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  {
    std::FILE* f = std::fopen((plotPath() + ".plt").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, split, f);
    std::fclose(f);
  }
  static const char* const cutoffs[] = {"30", "-25", "0.5", "", "200", "1e-45", "29.5", "abc", "-0"};
  std::vector<std::string> keys;
  for (std::size_t i = split + 1; i < size && keys.size() < 200; ++i) {
    switch (data[i] % 12) {
      case 0: keys.emplace_back("\r"); break;
      case 1: keys.emplace_back("P"); break;
      case 2: keys.emplace_back("L"); break;
      case 3: keys.emplace_back("N"); break;
      case 4: keys.emplace_back(" "); break;
      case 5: keys.emplace_back(std::string("\0;", 2)); break;
      case 6: keys.emplace_back("x"); break;
      case 7:
        keys.emplace_back("A");
        typeLine(keys, plotPath());
        break;
      case 8:
        keys.emplace_back("Y");
        typeLine(keys, cutoffs[(data[i] / 12) % 9]);
        typeLine(keys, "40");
        break;
      case 9: keys.emplace_back(std::string("\0H", 2)); break;
      case 10: keys.emplace_back("l"); break;
      default: keys.emplace_back("p"); break;
    }
  }
  lobeview::SilentConsole console;
  lobeview::HeadlessDriver driver;
  lobeview::Viewer v(console);
  v.surface.attachDriver(&driver);
  v.surface.setKeyScript(std::move(keys));
  lobeview::runViewer(v, plotPath());
  return 0;
}
