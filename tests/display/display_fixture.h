// A display surface in the graphics mode on a screenless driver, and readers for its pages and text shadow.
#pragma once

#include <string>

#include "display/display_surface.h"
#include "display/scripted_driver.h"
#include "support/test_support.h"

namespace lobeview::testing {

struct GraphicsSurface {
  StringConsole console;
  NullDriver driver;
  ScriptedDriver scripted{&driver, {}};  // the key script over the driver, as every front end has it
  DisplaySurface surface{console};

  GraphicsSurface() {
    surface.attachDriver(&scripted);
    surface.enterGraphicsMode(0, 0);
  }
};

// Row `row` (1..25) of a page's text shadow, 80 characters, a never-written cell shown as '~'.
inline std::string shadowRow(const DisplaySurface& surface, int page, int row) {
  std::string text;
  for (int c = 0; c < kTextColumns; ++c) {
    const std::uint8_t code = surface.textShadow(page)[(row - 1) * kTextColumns + c];
    text += code == 0 ? '~' : static_cast<char>(code);
  }
  return text;
}

// The same row from `column` on, with the trailing never-written cells dropped.
inline std::string shadowText(const DisplaySurface& surface, int page, int row, int column = 1) {
  std::string text = shadowRow(surface, page, row).substr(column - 1);
  text.erase(text.find_last_not_of('~') + 1);
  return text;
}

inline int litPixels(const PageBytes& page) {
  int n = 0;
  for (const std::uint8_t b : page) n += __builtin_popcount(b);
  return n;
}

}  // namespace lobeview::testing
