// The headless plot driver: no screen and no keys of its own. Under the key script (display/scripted_driver.h) the
// script's keys come first; once they are used up this driver reports quit, and the run ends normally.
#pragma once

#include "display/plot_driver.h"

namespace lobeview {

class HeadlessDriver : public PlotDriver {
 public:
  bool open(std::string_view) override { return true; }
  void close() override {}
  void present(const PageBytes&) override {}
  DriverKey pollKey() override { return {KeyStatus::quit, {}}; }
  void waitForInput(int) override {}
};

}  // namespace lobeview
