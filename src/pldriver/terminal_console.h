// The text console on the terminal the viewer was started from: standard output and standard input.
#pragma once

#include <memory>

#include "display/plot_driver.h"

namespace lobeview {

std::unique_ptr<TextConsole> makeTerminalConsole();

// The UTF-8 form of one code page 437 character.
std::string_view cp437ToUtf8(unsigned char code);

}  // namespace lobeview
