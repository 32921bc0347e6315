// A text console that swallows output and has no input: for fuzzing, benchmarks and batch modes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/plot_driver.h"

namespace lobeview {

class SilentConsole : public TextConsole {
 public:
  void write(std::string_view) override {}
  void lineEnd() override {}
  void clearScreen() override {}
  void setBright(bool) override {}
  std::optional<std::string> readLine() override { return std::nullopt; }
};

}  // namespace lobeview
