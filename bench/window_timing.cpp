// bench_window: the window driver's times on a real display (Xvfb in bench/run). Prints, in milliseconds:
//
//   first-frame MS      from the start of main to the return of the first present (the first plot on the screen:
//                       SDL loaded, the window made, the page drawn and handed to the window system)
//   key-P MEDIAN        from a P handed to the viewer to the return of the present of the page it composed
//   key-Space MEDIAN    the same for Space, flipping between two antennas
//
//   bench_window [--scale=N] [ROUNDS]     (ROUNDS of each key, default 50; DISPLAY must name the display)
//
// The keys come from the driver in place of the window system's events, so the figures are the viewer's and the
// driver's share of a key's way to the screen; the window system's delivery of the key comes on top.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/startup.h"
#include "control/viewer.h"
#include "pldriver/silent_console.h"
#include "pldriver/window_driver.h"

namespace lobeview {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The window driver, with a key script of its own and a clock on every present.
class TimedWindow : public PlotDriver {
 public:
  TimedWindow(std::unique_ptr<PlotDriver> window, Clock::time_point start, int rounds)
      : window_(std::move(window)), start_(start) {
    // The second antenna for Space, typed at the comparison prompt; then the timed keys; then the end.
    keys_ = {"A"};
    for (const char c : std::string_view("yagi2_10m_fs_az")) keys_.emplace_back(1, c);
    keys_.push_back("\r");
    for (int i = 0; i < rounds; ++i) keys_.push_back("P");
    for (int i = 0; i < rounds; ++i) keys_.push_back(" ");
    keys_.push_back("\x1b");
  }

  bool open(std::string_view title) override { return window_->open(title); }
  void close() override { window_->close(); }
  void present(const PageBytes& page) override {
    window_->present(page);
    const Clock::time_point now = Clock::now();
    if (firstFrame_ < 0) firstFrame_ = millisecondsBetween(start_, now);
    if (timing_ != nullptr) {
      (timing_ == &p_ ? p_ : space_).push_back(millisecondsBetween(keyAt_, now));
      timing_ = nullptr;
    }
  }
  DriverKey pollKey() override {
    if (firstFrame_ < 0 || keys_.empty()) return window_->pollKey();
    std::string key = keys_.front();
    keys_.pop_front();
    timing_ = key == "P" ? &p_ : key == " " ? &space_ : nullptr;
    keyAt_ = Clock::now();
    return {KeyStatus::key, std::move(key)};
  }
  void waitForInput(int maxMilliseconds) override { window_->waitForInput(maxMilliseconds); }

  double firstFrame() const { return firstFrame_; }
  static double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  double medianP() const { return median(p_); }
  double medianSpace() const { return median(space_); }

 private:
  std::unique_ptr<PlotDriver> window_;
  Clock::time_point start_;
  std::deque<std::string> keys_;
  double firstFrame_ = -1;
  Clock::time_point keyAt_;
  std::vector<double>* timing_ = nullptr;
  std::vector<double> p_, space_;
};

}  // namespace
}  // namespace lobeview

int main(int argc, char** argv) {
  using namespace lobeview;
  const Clock::time_point start = Clock::now();
  WindowOptions options;
  int rounds = 50;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, 8) == "--scale=")
      options.scale = std::atoi(argv[i] + 8);
    else
      rounds = std::atoi(argv[i]);
  }
  SilentConsole console;
  TimedWindow driver(makeWindowDriver(options), start, rounds);
  Viewer v(console);
  v.surface.attachDriver(&driver);
  runViewer(v, std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs");
  driver.close();
  std::printf("first-frame %.2f\nkey-P %.3f\nkey-Space %.3f\n", driver.firstFrame(), driver.medianP(),
              driver.medianSpace());
  return driver.firstFrame() < 0 ? 1 : 0;
}
