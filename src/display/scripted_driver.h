// The key script as a plot driver: keys typed before any live key, over any other driver. While the script lasts
// its keys come first and the driver beneath is not asked for keys (it still shows the pages); when a poll finds
// the script used up, the end-of-script action runs once (the snapshot and dump writer), and from then on every
// key comes from the driver beneath. The action also runs, once, when the graphics mode is left before the script
// was used up, while the page last shown is still on display.
//
// Headless runs are this driver over the headless driver, whose keys are all gone: the run ends where the script
// does. Tests and the web page use it the same way.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display/plot_driver.h"

namespace lobeview {

class ScriptedDriver : public PlotDriver {
 public:
  // live may be null: then no graphics mode can be entered. keys are pollKey strings (display/key_codes.h).
  ScriptedDriver(PlotDriver* live, std::vector<std::string> keys, std::function<void()> atScriptEnd = {});

  void setLive(PlotDriver* live) { live_ = live; }
  void setKeys(std::vector<std::string> keys);
  void setScriptEndAction(std::function<void()> action) { atScriptEnd_ = std::move(action); }
  // Runs the end-of-script action now unless it has run.
  void endScript();

  bool open(std::string_view title) override;
  void close() override;
  void present(const PageBytes& page) override;
  DriverKey pollKey() override;
  void waitForInput(int maxMilliseconds) override;
  void setTitle(std::string_view title) override;
  void readingAnswer(bool reading) override;
  void leavingGraphicsMode() override;
  std::string failureReason() const override;

 private:
  PlotDriver* live_;
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  std::function<void()> atScriptEnd_;
  bool ended_ = false;
};

}  // namespace lobeview
