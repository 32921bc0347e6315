// A whole headless run: two plot files and a key script, so that every view is composed from whatever gains a file
// can hold (huge, subnormal, -0, values far apart in the two files) and every command runs on them, comparisons and
// relative gain included. Two files, because relative gain lowers one antenna by the difference of the two peaks:
// a peak of 3e38 dBi against one of -9999 dBi lowers a whole cut by more than a single can hold.
//
// Input: the first plot file, a 0 byte, the second plot file, a 0 byte, then the keys, each byte choosing one
// command. Without a second 0 byte the second file is the first one again and there are no keys.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "control/startup.h"
#include "control/viewer.h"
#include "display/scripted_driver.h"
#include "pldriver/headless_driver.h"
#include "pldriver/silent_console.h"

namespace {

std::string scratchPath(const char* which) { return "/tmp/lobeview-fuzz-" + std::to_string(getpid()) + "-" + which; }

bool writePlot(const std::string& base, std::string_view bytes) {
  std::FILE* f = std::fopen((base + ".plt").c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}

void typeLine(std::vector<std::string>& keys, std::string_view line) {
  for (char c : line) keys.emplace_back(1, c);
  keys.emplace_back("\r");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t firstEnd = std::min(input.find('\0'), input.size());
  const std::string_view firstFile = input.substr(0, firstEnd);
  std::string_view secondFile = firstFile;
  std::string_view keyBytes;
  if (firstEnd < input.size()) {
    const std::string_view rest = input.substr(firstEnd + 1);
    const std::size_t secondEnd = rest.find('\0');
    if (secondEnd != std::string_view::npos) {
      secondFile = rest.substr(0, secondEnd);
      keyBytes = rest.substr(secondEnd + 1);
    }
  }
  static const std::string first = scratchPath("a");
  static const std::string second = scratchPath("b");
  if (!writePlot(first, firstFile) || !writePlot(second, secondFile)) return 0;

  // The answers the cutoff prompt gets: in range, at and beyond both bounds, refused; each is followed by 40, which
  // answers a refused one and is only keys (hint, hint, Enter) after an accepted one.
  static const char* const cutoffs[] = {"30", "-25", "0.1", "", "200", "1e-45", "29.5", "abc", "-0", "1e40", "0.09"};
  constexpr std::size_t kCutoffs = sizeof cutoffs / sizeof cutoffs[0];
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < keyBytes.size() && keys.size() < 300; ++i) {
    const auto byte = static_cast<unsigned char>(keyBytes[i]);
    switch (byte % 13) {
      case 0:
        keys.emplace_back("\r");
        break;
      case 1:
        keys.emplace_back("P");
        break;
      case 2:
        keys.emplace_back("L");
        break;
      case 3:
        keys.emplace_back("N");
        break;
      case 4:
        keys.emplace_back(" ");
        break;
      case 5:
        keys.emplace_back(std::string("\0;", 2));
        break;
      case 6:
        keys.emplace_back("x");
        break;
      case 7:
        keys.emplace_back("A");
        typeLine(keys, (byte / 13) % 2 ? second : first);
        break;
      case 8:
        keys.emplace_back("Y");
        typeLine(keys, cutoffs[(byte / 13) % kCutoffs]);
        typeLine(keys, "40");
        break;
      case 9:
        keys.emplace_back(std::string("\0H", 2));
        break;
      case 10:
        keys.emplace_back("l");
        break;
      case 11:
        // The listing: an empty answer at the comparison prompt, then the second file.
        keys.emplace_back("A");
        typeLine(keys, "");
        typeLine(keys, second);
        break;
      default:
        keys.emplace_back("p");
        break;
    }
  }
  lobeview::SilentConsole console;
  lobeview::HeadlessDriver driver;
  lobeview::Viewer v(console);
  lobeview::ScriptedDriver keyScript(&driver, std::move(keys));
  v.surface.attachDriver(&keyScript);
  lobeview::runViewer(v, first);
  return 0;
}
