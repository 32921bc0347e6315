// The terminal driver in real terminals on a real X server (Xvfb): xterm started as a VT340 (sixel), kitty (its
// graphics protocol), and tmux in xterm (sixel through tmux's passthrough). lobeview runs in the terminal with
// --driver=terminal; keys are typed into the terminal's window as a user types them (xdotool through the X server's
// test extension, after focusing the window), and after every step the terminal's window shows exactly the page a
// headless run with the same keys ends on, rows repeated to the 4:3 shape, in green phosphor. After Esc and after
// the signals the terminal's modes are what they were before the viewer started (stty -g).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/child_process.h"
#include "cli/x_session.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::ChildResult;
using testing::ChildSpec;
using testing::decodeRgb;
using testing::findProgram;
using testing::headlessPage;
using testing::readFileBytes;
using testing::RgbImage;
using testing::ScratchDirectory;
using testing::toolSpec;
using testing::XvfbServer;

constexpr auto kDeadline = 30s;
constexpr const char* kTitle = "lobeview-terminal-test";

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Whether the picture of the page at this scale stands in the image with its top left corner at (left, top): page
// pixel (x / N, 2 y / 3 N) lit green, or black.
bool pictureAt(const RgbImage& image, const PageBytes& page, int scale, int left, int top) {
  const int width = 720 * scale, height = 522 * scale;
  if (left + width > image.width || top + height > image.height) return false;
  for (int y = 0; y < height; ++y) {
    const int py = 2 * y / (3 * scale);
    for (int x = 0; x < width; ++x) {
      const int px = x / scale;
      const bool lit = (page[(py % 4) * 8192 + (py / 4) * 90 + px / 8] >> (7 - px % 8)) & 1;
      const unsigned char* rgb = &image.rgb[(std::size_t(top + y) * image.width + left + x) * 3];
      const bool match = lit ? rgb[0] == 51 && rgb[1] == 255 && rgb[2] == 51 : !rgb[0] && !rgb[1] && !rgb[2];
      if (!match) return false;
    }
  }
  return true;
}

struct Terminal {
  const char* name;
  const char* program;  // xterm or kitty
  bool tmux = false;    // xterm running tmux, with allow-passthrough on, running lobeview
};

// How lobeview is started in the terminal.
struct Launch {
  std::string driver = "--driver=terminal";
  bool vt340 = true;       // xterm only: without it xterm shows no sixel pictures
  bool noDisplay = false;  // lobeview without DISPLAY: no window can open
};

class TerminalOnXvfb : public ::testing::TestWithParam<Terminal> {
 protected:
  std::string xvfb, xdotool, import, terminal, tmux;
  ScratchDirectory scratch;

  void SetUp() override {
    xvfb = findProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    xdotool = findProgram("xdotool");
    import = findProgram("import");
    terminal = findProgram(GetParam().program);
    ASSERT_FALSE(xdotool.empty()) << "xdotool is needed with Xvfb";
    ASSERT_FALSE(import.empty()) << "ImageMagick's import is needed with Xvfb";
    ASSERT_FALSE(terminal.empty()) << GetParam().program << " is needed with Xvfb (scripts/test-packages.txt)";
    if (GetParam().tmux) {
      tmux = findProgram("tmux");
      ASSERT_FALSE(tmux.empty()) << "tmux is needed (scripts/test-packages.txt)";
    }
  }

  // A tmux server outlives the terminal it was started in: the test's own are ended by their sockets. Every
  // terminal gets a server of its own, so that a new session never joins the server of the last, which may still
  // be on its way out.
  int tmuxServers = 0;
  std::string tmuxSocket(int n) const { return scratch.file("tmux" + std::to_string(n) + ".sock"); }
  void TearDown() override {
    if (tmux.empty()) return;
    for (int n = 1; n <= tmuxServers; ++n) {
      ChildSpec end;
      end.argv = {tmux, "-S", tmuxSocket(n), "kill-server"};
      testing::runChild(end);
    }
  }

  // The terminal, running a shell that notes the terminal's modes, runs lobeview (which notes its process id and
  // becomes the viewer) and notes its exit status and the modes again. The status file is written last. The shell
  // ignores SIGINT, which Ctrl-C sends to it too, so that it outlives the viewer (the viewer sets its own handler);
  // an abort leaves no core.
  ChildSpec terminalRunning(const std::string& display, const Launch& how = {}) {
    const std::string d = scratch.path();
    const std::string viewer = "ulimit -c 0\necho $$ > '" + d + "/pid'\n" + (how.noDisplay ? "unset DISPLAY\n" : "") +
                               "exec '" + LOBEVIEW_BINARY + "' " + how.driver +
                               " --phosphor=green examples/yagi3_20m_fs.plt 2> '" + d + "/err'\n";
    testing::writeFile(scratch.file("viewer.sh"), viewer);
    const std::string run = "trap '' INT\ncd '" + std::string(LOBEVIEW_SOURCE_DIR) + "'\nstty -g > '" + d +
                            "/before'\nsh '" + d + "/viewer.sh'\necho $? > '" + d + "/status.part'\nstty -g > '" + d +
                            "/after'\nmv '" + d + "/status.part' '" + d + "/status'\n";
    testing::writeFile(scratch.file("run.sh"), run);
    ChildSpec launch;
    if (std::string(GetParam().program) == "xterm") {
      // DejaVu Sans Mono at 8 points (a fontconfig font, so that no bitmap font package is needed): about 6 x 11
      // pixels a cell, and 140 x 52 cells leave room for the 720 x 522 picture and a text row below it (and one more
      // for tmux's status line), while staying below twice that, which would draw at scale 2.
      launch.argv = {
          terminal, "-fa", "DejaVu Sans Mono", "-fs", "8", "-geometry", GetParam().tmux ? "140x53" : "140x52",
          "-title", kTitle};
      if (how.vt340) launch.argv.insert(launch.argv.begin() + 1, {"-ti", "vt340"});
      launch.argv.insert(launch.argv.end(), {"-e"});
      if (GetParam().tmux) {
        testing::writeFile(scratch.file("tmux.conf"), "set -g allow-passthrough on\n");
        launch.argv.insert(launch.argv.end(), {tmux, "-S", tmuxSocket(++tmuxServers), "-f", scratch.file("tmux.conf"),
                                               "new-session", "sh " + scratch.file("run.sh")});
      } else {
        launch.argv.insert(launch.argv.end(), {"sh", scratch.file("run.sh")});
      }
    } else {
      launch.argv = {terminal,
                     "--config",
                     "NONE",
                     "-o",
                     "placement_strategy=top-left",
                     "-o",
                     "initial_window_width=800",
                     "-o",
                     "initial_window_height=600",
                     "-o",
                     "remember_window_size=no",
                     "--title",
                     kTitle,
                     "sh",
                     scratch.file("run.sh")};
      launch.environment["LIBGL_ALWAYS_SOFTWARE"] = "1";  // Xvfb has no graphics card: Mesa's software renderer
    }
    launch.environment["DISPLAY"] = display;
    for (const char* name : {"TMUX", "TMUX_PANE", "WAYLAND_DISPLAY", "KITTY_WINDOW_ID", "KITTY_PID"})
      launch.environment[name] = std::nullopt;
    launch.environment["HOME"] = scratch.path();  // kitty keeps its caches there
    launch.timeout = 120s;
    return launch;
  }

  // The terminal's window, once it is there ("" when none appeared in time). xdotool gives up with an X error when
  // a window it looks at goes away under it, as the helper windows of a starting kitty do: it is asked again.
  std::string waitForTerminalWindow(const std::string& display, ChildProcess& terminalProcess) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
      const ChildResult found = testing::runChild(
          toolSpec(display, {xdotool, "search", "--sync", "--name", std::string("^") + kTitle + "$"}));
      if (found.status == 0) return found.out.substr(0, found.out.find('\n'));
      if (!terminalProcess.running()) {
        ADD_FAILURE() << GetParam().name << " ended: " << terminalProcess.result().err;
        return {};
      }
      std::this_thread::sleep_for(100ms);
    }
    return {};
  }

  // Whether the window shows the page's picture, looked at again until it does or the time is up. The picture
  // stands at the text area's top left, a pixel or two in from the window's edge (the terminal's border).
  bool showsPicture(const std::string& display, const std::string& window, const PageBytes& page,
                    const std::string& keep = {}, int scale = 1) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
      // tmux redraws its pane as it attaches to the terminal and may take a picture drawn before away with it;
      // Ctrl-L, the user's remedy, draws the page again (and changes nothing else).
      if (GetParam().tmux) {
        testing::runChild(toolSpec(display, {xdotool, "windowfocus", "--sync", window}));
        testing::runChild(toolSpec(display, {xdotool, "key", "ctrl+l"}));
      }
      const ChildResult grab = testing::runChild(toolSpec(display, {import, "-window", window, "png:-"}));
      RgbImage image;
      if (grab.status == 0 && decodeRgb(grab.out, image)) {
        for (int top = 0; top <= 3; ++top) {
          for (int left = 0; left <= 3; ++left) {
            if (!pictureAt(image, page, scale, left, top)) continue;
            if (!keep.empty()) testing::writeFile(keep, grab.out);
            return true;
          }
        }
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // What lobeview wrote on its error output, for a failure's message.
  std::string viewerSaid() const {
    const std::string err = fileExists(scratch.file("err")) ? readFileBytes(scratch.file("err")) : "";
    const std::string status = fileExists(scratch.file("status")) ? readFileBytes(scratch.file("status")) : "";
    return "; lobeview's error output: \"" + err + "\", its status: \"" + status + "\"";
  }

  bool waitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!fileExists(path)) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
};

TEST_P(TerminalOnXvfb, KeysTypedInTheTerminalShowTheHeadlessPagesAndEscGivesTheTerminalBack) {
  struct Step {
    const char* what;
    std::vector<std::string> xdotoolArgs;  // after "xdotool"
    std::string scriptSoFar;               // the same keys as a --keys script; "" for a step not looked at
  };
  const std::string name = "examples/yagi2_10m_fs_az";
  const std::vector<Step> steps = {
      {"P: rectangular", {"key", "p"}, "P"},
      {"Enter: the elevation cut", {"key", "Return"}, "P{Enter}"},
      {"A and a file name: the second antenna on page 1", {"key", "a"}, ""},
      {"", {"type", name}, ""},
      {"", {"key", "Return"}, "P{Enter}A" + name + "{Enter}"},
      {"Space: the first antenna at once", {"key", "space"}, "P{Enter}A" + name + "{Enter}{Space}"},
      {"Z: the hint, the only cells sent", {"key", "z"}, "P{Enter}A" + name + "{Enter}{Space}z"},
      {"Y and a cutoff typed with a correction: the gain axis down to -30 dB", {"key", "y"}, ""},
      {"", {"type", "35"}, ""},
      {"", {"key", "BackSpace"}, ""},
      {"", {"type", "0"}, ""},
      {"", {"key", "Return"}, "P{Enter}A" + name + "{Enter}{Space}zY30{Enter}"},
      {"F1: the help panel", {"key", "F1"}, "P{Enter}A" + name + "{Enter}{Space}zY30{Enter}{F1}"},
      {"O: the overlay", {"key", "o"}, "P{Enter}A" + name + "{Enter}{Space}zY30{Enter}{F1}O"},
      {"Right: the bearing cursor", {"key", "Right"}, "P{Enter}A" + name + "{Enter}{Space}zY30{Enter}{F1}O{Right}"},
      {"D: the difference", {"key", "d"}, "P{Enter}A" + name + "{Enter}{Space}zY30{Enter}{F1}O{Right}D"},
      {"Home: the cursor forward",
       {"key", "Home"},
       "P{Enter}A" + name + "{Enter}{Space}zY30{Enter}{F1}O{Right}D{Home}"},
      {"End: the cursor hidden",
       {"key", "End"},
       "P{Enter}A" + name + "{Enter}{Space}zY30{Enter}{F1}O{Right}D{Home}{End}"},
  };
  std::vector<PageBytes> expected;
  for (const Step& step : steps)
    expected.push_back(step.scriptSoFar.empty() ? PageBytes{} : headlessPage(scratch, step.scriptSoFar));
  for (std::size_t i = 1, last = 0; i < steps.size(); ++i) {
    if (steps[i].scriptSoFar.empty()) continue;
    EXPECT_NE(expected[i], expected[last]) << steps[i].what << " does not change the picture";
    last = i;
  }

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildProcess terminalProcess(terminalRunning(server.display()));
  const std::string window = waitForTerminalWindow(server.display(), terminalProcess);
  ASSERT_FALSE(window.empty()) << "no " << GetParam().name << " window appeared";
  // LOBEVIEW_TEST_SCREENSHOTS=DIR keeps the screenshot of the first plot as DIR/terminal-NAME.png (the README's).
  const char* screenshots = std::getenv("LOBEVIEW_TEST_SCREENSHOTS");
  const std::string keep = screenshots ? std::string(screenshots) + "/terminal-" + GetParam().name + ".png" : "";
  ASSERT_TRUE(showsPicture(server.display(), window, headlessPage(scratch, ""), keep))
      << "the first plot" << viewerSaid();
  ASSERT_EQ(testing::runChild(toolSpec(server.display(), {xdotool, "windowfocus", "--sync", window})).status, 0);

  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::vector<std::string> argv = {xdotool};
    argv.insert(argv.end(), steps[i].xdotoolArgs.begin(), steps[i].xdotoolArgs.end());
    ASSERT_EQ(testing::runChild(toolSpec(server.display(), argv)).status, 0) << "xdotool step " << i;
    if (steps[i].scriptSoFar.empty()) continue;
    EXPECT_TRUE(showsPicture(server.display(), window, expected[i])) << steps[i].what;
  }

  testing::runChild(toolSpec(server.display(), {xdotool, "key", "Escape"}));
  ASSERT_TRUE(waitForFile(scratch.file("status"))) << "lobeview did not end on Esc";
  EXPECT_EQ(readFileBytes(scratch.file("status")), "0\n");
  EXPECT_EQ(readFileBytes(scratch.file("err")), "");
  EXPECT_EQ(readFileBytes(scratch.file("after")), readFileBytes(scratch.file("before")));
  EXPECT_TRUE(terminalProcess.wait(kDeadline)) << "the terminal did not close after the run";
}

// Ctrl-C typed into the terminal, SIGTERM, SIGHUP and an abort, each while a picture is shown: the run ends with
// status 128 + the signal's number (the abort by the signal itself, which the shell reports the same way) and the
// terminal's modes are as before.
TEST_P(TerminalOnXvfb, SignalsEndTheRunWith128PlusNAndGiveTheTerminalBack) {
  struct Case {
    const char* name;
    int signal;
    bool typed;  // Ctrl-C typed into the terminal, which sends SIGINT; else kill()
  };
  const Case cases[] = {
      {"Ctrl-C", SIGINT, true}, {"SIGTERM", SIGTERM, false}, {"SIGHUP", SIGHUP, false}, {"abort", SIGABRT, false}};
  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* file : {"status", "pid"}) std::remove(scratch.file(file).c_str());
    ChildProcess terminalProcess(terminalRunning(server.display()));
    const std::string window = waitForTerminalWindow(server.display(), terminalProcess);
    ASSERT_FALSE(window.empty()) << "no " << GetParam().name << " window appeared";
    ASSERT_TRUE(showsPicture(server.display(), window, headlessPage(scratch, ""))) << "the first plot" << viewerSaid();
    ASSERT_TRUE(waitForFile(scratch.file("pid")));
    if (c.typed) {
      ASSERT_EQ(testing::runChild(toolSpec(server.display(), {xdotool, "windowfocus", "--sync", window})).status, 0);
      testing::runChild(toolSpec(server.display(), {xdotool, "key", "ctrl+c"}));
    } else {
      const pid_t viewer = static_cast<pid_t>(std::stol(readFileBytes(scratch.file("pid"))));
      ASSERT_GT(viewer, 1);
      ASSERT_EQ(kill(viewer, c.signal), 0);
    }
    ASSERT_TRUE(waitForFile(scratch.file("status"))) << "lobeview did not end";
    EXPECT_EQ(readFileBytes(scratch.file("status")), std::to_string(128 + c.signal) + "\n");
    EXPECT_EQ(readFileBytes(scratch.file("after")), readFileBytes(scratch.file("before")));
    EXPECT_TRUE(terminalProcess.wait(kDeadline)) << "the terminal did not close after the run";
  }
}

// A terminal made larger gets the picture drawn again at twice the size once it fits (xterm, which shows no sixel
// image larger than 1000 x 1000 and does not say so, at the first size), and at the first size again when the
// terminal is made small again.
TEST_P(TerminalOnXvfb, AResizedTerminalGetsThePictureAtTheScaleThatFits) {
  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildProcess terminalProcess(terminalRunning(server.display()));
  const std::string window = waitForTerminalWindow(server.display(), terminalProcess);
  ASSERT_FALSE(window.empty()) << "no " << GetParam().name << " window appeared";
  const PageBytes first = headlessPage(scratch, "");
  ASSERT_TRUE(showsPicture(server.display(), window, first)) << "the first plot" << viewerSaid();
  const ChildResult geometry = testing::runChild(toolSpec(server.display(), {xdotool, "getwindowgeometry", window}));
  const std::size_t at = geometry.out.find("Geometry: ");
  ASSERT_NE(at, std::string::npos) << geometry.out;
  const std::string size = geometry.out.substr(at + 10, geometry.out.find('\n', at) - at - 10);
  const std::string width = size.substr(0, size.find('x')), height = size.substr(size.find('x') + 1);

  ASSERT_EQ(testing::runChild(toolSpec(server.display(), {xdotool, "windowsize", window, "1520", "1140"})).status, 0);
  const int larger = std::string(GetParam().program) == "kitty" ? 2 : 1;
  EXPECT_TRUE(showsPicture(server.display(), window, first, {}, larger)) << "at 1520 x 1140";
  ASSERT_EQ(testing::runChild(toolSpec(server.display(), {xdotool, "windowsize", window, width, height})).status, 0);
  EXPECT_TRUE(showsPicture(server.display(), window, first)) << "at " << size << " again";

  ASSERT_EQ(testing::runChild(toolSpec(server.display(), {xdotool, "windowfocus", "--sync", window})).status, 0);
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "Escape"}));
  ASSERT_TRUE(waitForFile(scratch.file("status"))) << "lobeview did not end on Esc";
  EXPECT_EQ(readFileBytes(scratch.file("status")), "0\n");
}

// Without a display --driver=auto takes the terminal, when it shows pictures.
TEST_P(TerminalOnXvfb, AutomaticWithoutADisplayTakesTheTerminal) {
  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  Launch how;
  how.driver = "--driver=auto";
  how.noDisplay = true;
  ChildProcess terminalProcess(terminalRunning(server.display(), how));
  const std::string window = waitForTerminalWindow(server.display(), terminalProcess);
  ASSERT_FALSE(window.empty()) << "no " << GetParam().name << " window appeared";
  ASSERT_TRUE(showsPicture(server.display(), window, headlessPage(scratch, ""))) << "the first plot" << viewerSaid();
  ASSERT_EQ(testing::runChild(toolSpec(server.display(), {xdotool, "windowfocus", "--sync", window})).status, 0);
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "Escape"}));
  ASSERT_TRUE(waitForFile(scratch.file("status"))) << "lobeview did not end on Esc";
  EXPECT_EQ(readFileBytes(scratch.file("status")), "0\n");
  EXPECT_EQ(readFileBytes(scratch.file("after")), readFileBytes(scratch.file("before")));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalOnXvfb,
                         ::testing::Values(Terminal{"xterm", "xterm"}, Terminal{"kitty", "kitty"},
                                           Terminal{"xterm_in_tmux", "xterm", true}),
                         testing::CaseName());

// xterm that is not a VT340 answers that it shows no pictures: --driver=terminal, and --driver=auto without a
// display, draw the plot in text characters (tests/cli/terminal_text_test.cpp reads them back in tmux); the run
// takes its keys and ends on Esc with the terminal's modes as before.
class XtermWithoutPictures : public TerminalOnXvfb {};

TEST_P(XtermWithoutPictures, ThePlotIsDrawnInTextCharacters) {
  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  for (const std::string driver : {"--driver=terminal", "--driver=auto"}) {
    SCOPED_TRACE(driver);
    std::remove(scratch.file("status").c_str());
    Launch how;
    how.driver = driver;
    how.vt340 = false;
    how.noDisplay = true;
    ChildProcess terminalProcess(terminalRunning(server.display(), how));
    const std::string window = waitForTerminalWindow(server.display(), terminalProcess);
    ASSERT_FALSE(window.empty()) << "no xterm window appeared";
    // The braille cells of the plot ink a good many pixels of the terminal (in its foreground colour, the fewer).
    long lit = 0;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (lit < 2000 && std::chrono::steady_clock::now() < deadline) {
      const ChildResult grab = testing::runChild(toolSpec(server.display(), {import, "-window", window, "png:-"}));
      RgbImage image;
      long dark = 0, bright = 0;
      if (grab.status == 0 && decodeRgb(grab.out, image))
        for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) ++(image.rgb[i] < 128 ? dark : bright);
      lit = std::min(dark, bright);
      if (lit < 2000) std::this_thread::sleep_for(100ms);
    }
    EXPECT_GE(lit, 2000) << "no plot in text characters" << viewerSaid();
    ASSERT_EQ(testing::runChild(toolSpec(server.display(), {xdotool, "windowfocus", "--sync", window})).status, 0);
    testing::runChild(toolSpec(server.display(), {xdotool, "key", "Escape"}));
    ASSERT_TRUE(waitForFile(scratch.file("status"))) << "lobeview did not end on Esc";
    EXPECT_EQ(readFileBytes(scratch.file("status")), "0\n") << viewerSaid();
    EXPECT_EQ(readFileBytes(scratch.file("err")), "");
    EXPECT_EQ(readFileBytes(scratch.file("after")), readFileBytes(scratch.file("before")));
    EXPECT_TRUE(terminalProcess.wait(kDeadline));
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, XtermWithoutPictures, ::testing::Values(Terminal{"xterm", "xterm"}),
                         testing::CaseName());

}  // namespace
}  // namespace lobeview
