// The text console on the terminal the viewer was started from: standard output and standard input.
#pragma once

#include <memory>

#include "display/file_completion.h"
#include "display/plot_driver.h"

namespace lobeview {

// complete: what Tab offers at a prompt read with the line editor (none: nothing).
std::unique_ptr<TextConsole> makeTerminalConsole(FileCompleter complete = {});

}  // namespace lobeview
