// The headless plot driver: no screen. Keys come only from the key script (fed by the display surface); when the
// script is used up the driver reports quit, and the run ends normally.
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
