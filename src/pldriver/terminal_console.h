// The text console on the terminal the viewer was started from: standard output and standard input.
#pragma once

#include <memory>

#include "display/plot_driver.h"

namespace lobeview {

std::unique_ptr<TextConsole> makeTerminalConsole();

}  // namespace lobeview
