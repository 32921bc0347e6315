/*
 * Serves queued keys by advancing an index, then turns to the driver beneath, which may be null.
 */
#include "display/scripted_driver.h"

namespace lobeview {

ScriptedDriver::ScriptedDriver(PlotDriver* live, std::vector<std::string> keys, std::function<void()> atScriptEnd)
    : live_(live), keys_(std::move(keys)), atScriptEnd_(std::move(atScriptEnd)) {}

// Rewinds to the first key but leaves ended_ alone, so an end action that has run does not run
// again.
void ScriptedDriver::setKeys(std::vector<std::string> keys) {
  keys_ = std::move(keys);
  next_ = 0;
}

void ScriptedDriver::endScript() {
  if (ended_) return;
  // Set before the call, so an action that reaches endScript again returns at once.
  ended_ = true;
  if (atScriptEnd_) atScriptEnd_();
}

bool ScriptedDriver::open(std::string_view title) { return live_ != nullptr && live_->open(title); }

void ScriptedDriver::setTitle(std::string_view title) {
  if (live_ != nullptr) live_->setTitle(title);
}

void ScriptedDriver::readingAnswer(bool reading) {
  if (live_ != nullptr) live_->readingAnswer(reading);
}

void ScriptedDriver::close() {
  if (live_ != nullptr) live_->close();
}

void ScriptedDriver::present(const PageBytes& page) {
  if (live_ != nullptr) live_->present(page);
}

DriverKey ScriptedDriver::pollKey() {
  // With two keys, the third poll runs the end action, after the caller has had both.
  if (next_ < keys_.size()) return {KeyStatus::key, keys_[next_++]};
  endScript();
  if (live_ == nullptr) return {KeyStatus::quit, {}};
  return live_->pollKey();
}

void ScriptedDriver::waitForInput(int maxMilliseconds) {
  // A scripted key is already pending, so waiting on the live driver would stall the script.
  if (next_ < keys_.size()) return;
  if (live_ != nullptr) live_->waitForInput(maxMilliseconds);
}

void ScriptedDriver::leavingGraphicsMode() {
  endScript();
  if (live_ != nullptr) live_->leavingGraphicsMode();
}

std::string ScriptedDriver::failureReason() const { return live_ != nullptr ? live_->failureReason() : std::string(); }

}  // namespace lobeview
