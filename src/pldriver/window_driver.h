// The window plot driver (SDL2): shows the visible page in a window scaled to the old monitor's 4:3 shape and
// delivers the window's keys as pollKey strings.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "display/plot_driver.h"

namespace lobeview {

enum class Phosphor { white, green, amber };

struct WindowOptions {
  int scale = 2;  // N across, 1.5 N down: the picture's size, and the window's when scaleGiven
  Phosphor phosphor = Phosphor::white;
  bool scaleGiven = false;  // false: the window opens at the largest whole scale its screen has room for
  bool sharp = false;       // above scale 1 the whole-scale picture centred, not smoothly fitted to the window
};

// Tells whether a display can be opened at all (for --driver=auto), without opening a window.
bool windowDisplayAvailable();

std::unique_ptr<PlotDriver> makeWindowDriver(const WindowOptions& options);

// Why the last attempt to reach the display failed (SDL's words), for the user's hint; the window driver's
// failureReason() says the same.
std::string lastWindowError();

// The code page 437 codes of typed text (UTF-8), one per character that has a printable code; others are dropped.
std::string textInputToCp437(std::string_view utf8);

}  // namespace lobeview
