// Benchmarks of the terminal driver against the window driver: the bytes a terminal is sent per page and the time
// to make them, the window's present of the same pages, and the time from a key typed into the terminal to the last
// byte of the new picture.
//
//   bench_terminal [--benchmark_...]     Google Benchmark: the sixel and kitty pictures of three pages at scales 1
//       and 2 (the counter "bytes" is the size of one picture), and the window driver's present (needs DISPLAY).
//   bench_terminal --latency=sixel|kitty N
//       runs lobeview --driver=terminal on a pseudo-terminal that answers as a 780 x 585 pixel sixel (or kitty)
//       terminal, types P N times, each time as soon as the last picture is complete, and prints the time from
//       writing the key to reading the last byte of the new picture (median, 90th percentile, least), and the size
//       of the pictures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/command_loop.h"
#include "control/composition.h"
#include "control/startup.h"
#include "control/viewer.h"
#include "draw/plot_frame.h"
#include "pldriver/headless_driver.h"
#include "pldriver/silent_console.h"
#include "pldriver/terminal_picture.h"
#include "pldriver/window_driver.h"

namespace lobeview {
namespace {

const std::string kExample = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs";

enum class Shown { polar, rectangular, helpPanel };

PageBytes pageOf(Shown shown) {
  SilentConsole console;
  HeadlessDriver driver;
  Viewer v(console);
  v.surface.attachDriver(&driver);
  startToFirstPlot(v, kExample);
  if (shown == Shown::rectangular) {
    v.view.polarPlot = kFalse;
    selectFrame(v.plotter, v.view);
    composePlot(v);
  } else if (shown == Shown::helpPanel) {
    showHelpPanel(v);
  }
  return v.surface.page(v.surface.visiblePage());
}

void sixelPicture(benchmark::State& state, Shown shown) {
  const PageBytes page = pageOf(shown);
  const int scale = static_cast<int>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string picture = encodeSixelPicture(page, scale, Phosphor::green);
    bytes = picture.size();
    benchmark::DoNotOptimize(picture.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(sixelPicture, polar, Shown::polar)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sixelPicture, rectangular, Shown::rectangular)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sixelPicture, helpPanel, Shown::helpPanel)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void kittyPicture(benchmark::State& state, Shown shown) {
  const PageBytes page = pageOf(shown);
  const int scale = static_cast<int>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string picture = encodeKittyPicture(page, scale, Phosphor::green, 1);
    bytes = picture.size();
    benchmark::DoNotOptimize(picture.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(kittyPicture, polar, Shown::polar)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(kittyPicture, rectangular, Shown::rectangular)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(kittyPicture, helpPanel, Shown::helpPanel)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The window's present of the polar and the rectangular page in turn, each a changed page, at a scale.
void windowPresent(benchmark::State& state) {
  if (!windowDisplayAvailable()) {
    state.SkipWithError("no display");
    return;
  }
  WindowOptions options;
  options.scale = static_cast<int>(state.range(0));
  options.phosphor = Phosphor::green;
  std::unique_ptr<PlotDriver> window = makeWindowDriver(options);
  if (!window->open("lobeview - bench")) {
    state.SkipWithError("the window did not open");
    return;
  }
  const PageBytes pages[2] = {pageOf(Shown::polar), pageOf(Shown::rectangular)};
  int next = 0;
  for (auto _ : state) {
    window->present(pages[next]);
    next ^= 1;
  }
  window->close();
}
BENCHMARK(windowPresent)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// ---- the key-to-picture time through a pseudo-terminal ----

using Clock = std::chrono::steady_clock;

struct Pty {
  int master = -1;
  pid_t child = -1;
};

Pty startViewer(const char* lobeview) {
  Pty pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) return pty;
  const std::string slaveName = ptsname(pty.master);
  pty.child = fork();
  if (pty.child == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ioctl(slave, TIOCSCTTY, 0);
    winsize size{};
    size.ws_row = 45;
    size.ws_col = 130;
    size.ws_xpixel = 780;
    size.ws_ypixel = 585;
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);
    if (chdir(LOBEVIEW_SOURCE_DIR "/examples") != 0) _exit(127);
    unsetenv("TMUX");
    execl(lobeview, lobeview, "--driver=terminal", "--phosphor=green", "yagi3_20m_fs.plt", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pty;
}

// Reads from the terminal until the text so far holds `count` complete pictures after `from`, answering the
// driver's questions as the terminal would. False at a time-out or an end.
bool readUntilPictures(int master, std::string& text, std::size_t& from, bool kitty, int count) {
  const std::string_view end = kitty ? std::string_view("m=0;") : std::string_view("\x1bP0;1;0q");
  for (;;) {
    // Answer the questions (once each).
    std::size_t question;
    while ((question = text.find("\x1b[c", from)) != std::string::npos) {
      const std::string answer = kitty ? "\x1b_Gi=31;OK\x1b\\\x1b[?62;c" : "\x1b[?63;1;2;4c";
      if (write(master, answer.data(), answer.size()) < 0) return false;
      text.replace(question, 3, "<asked>");
    }
    int complete = 0;
    std::size_t at = from;
    std::size_t lastEnd = from;
    while ((at = text.find(end, at)) != std::string::npos) {
      const std::size_t terminator = text.find("\x1b\\", at);
      if (terminator == std::string::npos) break;
      ++complete;
      lastEnd = terminator + 2;
      at = lastEnd;
    }
    if (complete >= count) {
      from = lastEnd;
      return true;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return false;
    char bytes[65536];
    const ssize_t n = read(master, bytes, sizeof bytes);
    if (n <= 0) return false;
    text.append(bytes, static_cast<std::size_t>(n));
  }
}

int latency(const char* lobeview, bool kitty, int rounds) {
  Pty pty = startViewer(lobeview);
  if (pty.child <= 0) {
    std::fprintf(stderr, "bench_terminal: no pseudo-terminal\n");
    return 1;
  }
  std::string text;
  std::size_t from = 0;
  if (!readUntilPictures(pty.master, text, from, kitty, 1)) {
    std::fprintf(stderr, "bench_terminal: no first picture\n");
    return 1;
  }
  std::vector<double> micros;
  std::vector<std::size_t> sizes;
  for (int i = 0; i < rounds; ++i) {
    const std::size_t before = text.size();
    const auto start = Clock::now();
    if (write(pty.master, "p", 1) != 1) return 1;
    if (!readUntilPictures(pty.master, text, from, kitty, 1)) {
      std::fprintf(stderr, "bench_terminal: no picture after key %d\n", i);
      return 1;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    sizes.push_back(from - before);
  }
  if (write(pty.master, "\x1b", 1) != 1) return 1;
  int status = 0;
  for (;;) {  // drain until the viewer has ended
    char bytes[4096];
    pollfd p{pty.master, POLLIN, 0};
    if (waitpid(pty.child, &status, WNOHANG) == pty.child) break;
    if (poll(&p, 1, 100) > 0 && read(pty.master, bytes, sizeof bytes) <= 0) {
      waitpid(pty.child, &status, 0);
      break;
    }
  }
  std::sort(micros.begin(), micros.end());
  std::sort(sizes.begin(), sizes.end());
  std::printf(
      "%s: %d keys (P), key to the last byte of the new picture: median %.0f us, 90th percentile %.0f us, "
      "least %.0f us; picture %zu to %zu bytes\n",
      kitty ? "kitty" : "sixel", rounds, micros[micros.size() / 2], micros[micros.size() * 9 / 10], micros.front(),
      sizes.front(), sizes.back());
  return 0;
}

}  // namespace
}  // namespace lobeview

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]).starts_with("--latency=")) {
    const std::string_view kind = std::string_view(argv[1]).substr(10);
    const int rounds = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 200;
    const char* lobeview = std::getenv("LOBEVIEW");
    return lobeview::latency(lobeview ? lobeview : "build/lobeview", kind == "kitty", rounds);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
