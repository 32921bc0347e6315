// An X session for the tests of the real front-ends (the window, the terminals): an Xvfb server of the test's own,
// the X tools run against it, screenshots decoded, and the headless pages the screens are held against.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/child_process.h"
#include "display/plot_driver.h"
#include "support/test_support.h"

namespace lobeview::testing {

// The program's path on PATH; "" when it is not there.
std::string findProgram(const std::string& name);

// An Xvfb server of our own on a free display number, which it picks and tells us through -displayfd.
class XvfbServer {
 public:
  // screen: the first screen's WIDTHxHEIGHTxDEPTH.
  explicit XvfbServer(const std::string& program, const std::string& screen = "1600x1200x24");
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  const std::string& display() const { return display_; }  // "" when the server did not start

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};
bool decodeRgb(const std::string& png, RgbImage& image);

// A tool run against the display, bounded to 15 s.
ChildSpec toolSpec(const std::string& display, std::vector<std::string> argv);

// Starts a windowed run into `run` and waits for its window; returns the window's id, "" when none appeared. A
// loaded X server now and then turns a new client away (SDL then finds no video driver and the run ends at once,
// without a window: seen about once in 150 starts at a load of 15): such a start says nothing of what a test holds,
// and is made again, a little later, up to five times. A run that is still going without a window is not.
std::string startWindowedRun(std::optional<ChildProcess>& run, const ChildSpec& launch, const std::string& xdotool,
                             const std::string& display);

// Why a run shows no window, for a failure's message: it ended (its status and error output), or it still ran
// (it is ended here, and its error output so far said).
std::string whyNoWindow(ChildProcess& run);

// The page of a --snapshot file.
PageBytes snapshotPage(const std::string& path);

// The page a headless run with these keys shows at its end.
PageBytes headlessPage(const ScratchDirectory& scratch, const std::string& keys,
                       const std::string& plotFile = "examples/yagi3_20m_fs.plt");

}  // namespace lobeview::testing
