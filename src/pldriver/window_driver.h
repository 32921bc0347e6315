// The window plot driver (SDL2): shows the visible page in a window scaled to the old monitor's 4:3 shape and
// delivers the window's keys as pollKey strings.
#pragma once

#include <memory>

#include "display/plot_driver.h"

namespace lobeview {

enum class Phosphor { white, green, amber };

struct WindowOptions {
  int scale = 2;  // N across, 1.5 N down
  Phosphor phosphor = Phosphor::white;
};

// Tells whether a display can be opened at all (for --driver=auto), without keeping it open.
bool windowDisplayAvailable();

std::unique_ptr<PlotDriver> makeWindowDriver(const WindowOptions& options);

}  // namespace lobeview
