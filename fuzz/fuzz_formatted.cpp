// printFormatted with any single-precision number through the pictures the viewer uses, at any cursor position.
#include <cstdint>
#include <cstring>

#include "display/display_surface.h"
#include "pldriver/headless_driver.h"
#include "pldriver/silent_console.h"

// Splits the input into a four-byte number, three selector bytes and a label, then formats the
// number alone and prints it through one picture. No result is compared, so a failure shows only
// as a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const pictures[] = {"& Gain ###.## dBd", "&& gain ###.## dBd \xB0 &",
                                         "Enter Y-axis gain cutoff [now ### dB]: ", "  -##", "-##.#"};
  if (size < 7) return 0;
  float value;
  // Copying raw bits lets NaN, infinities and subnormals through, and needs no alignment of data.
  std::memcpy(&value, data, sizeof value);
  const int picture = data[4] % 5;
  const int row = 1 + data[5] % 25;
  const int column = 1 + data[6] % 80;
  lobeview::SilentConsole console;
  lobeview::HeadlessDriver driver;
  lobeview::DisplaySurface surface(console);
  surface.attachDriver(&driver);
  // Selector bytes are reused: data[4] = 9 gives picture 4 and a second argument of 1; the third
  // runs from -1 to 6.
  lobeview::formatNumberField(value, data[4] % 8, static_cast<int>(data[5] % 8) - 1);
  surface.enterGraphicsMode(0, 0);
  surface.moveCursor(row, column);
  const std::string_view label(reinterpret_cast<const char*>(data + 7), size - 7);
  const lobeview::FormatItem oneNumber[] = {value};
  const lobeview::FormatItem labelled[] = {label, value};
  // Items follow the fields of pictures[1]: two labels, the number, a last label.
  const lobeview::FormatItem rectangular[] = {label, label, value, label};
  switch (picture) {
    case 0:
      surface.printFormatted(pictures[0], labelled, true);
      break;
    case 1:
      surface.printFormatted(pictures[1], rectangular, false);
      break;
    default:
      surface.printFormatted(pictures[picture], oneNumber, picture != 2);
      break;
  }
  return 0;
}
