// Shared fixtures: a text console that records what the viewer writes and answers prompts from a list, and a driver
// that stands in for the window.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "display/plot_driver.h"

namespace lobeview::testing {

// Records text-mode output as the terminal would show it: characters as their code page 437 codes, "\n" for a line
// end, "<clear>" for a cleared screen, "<bright>"/"<normal>" for colour changes.
class StringConsole : public TextConsole {
 public:
  std::string output;
  std::deque<std::string> input;  // lines answered at text-mode prompts; empty: end of input
  bool recordColours = false;

  void write(std::string_view cp437) override { output += cp437; }
  void lineEnd() override { output += '\n'; }
  void clearScreen() override { output += "<clear>"; }
  void setBright(bool bright) override {
    if (recordColours) output += bright ? "<bright>" : "<normal>";
  }
  std::optional<std::string> readLine() override {
    if (input.empty()) return std::nullopt;
    std::string line = input.front();
    input.pop_front();
    output += '\n';  // as a terminal echoes the Enter
    return line;
  }
};

// A graphics driver without a screen: it counts presents and reports quit when asked for a live key.
class NullDriver : public PlotDriver {
 public:
  bool available = true;
  bool isOpen = false;
  int presents = 0;
  PageBytes lastPresented{};

  bool open(std::string_view) override { return isOpen = available; }
  void close() override { isOpen = false; }
  void present(const PageBytes& page) override {
    ++presents;
    lastPresented = page;
  }
  DriverKey pollKey() override { return {KeyStatus::quit, {}}; }
  void waitForInput(int) override {}
};

// A path to a checked-in file of the source tree.
std::string sourcePath(std::string_view relative);

}  // namespace lobeview::testing
