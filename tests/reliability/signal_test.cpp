// SIGINT, SIGTERM and SIGHUP end a run promptly wherever it waits: at the text-mode file prompt, in the command
// loop and at a prompt on the graphics page. The status is 128 + the signal's number, the window is gone, the
// terminal keeps the modes it had, and nothing is left behind in the working directory or the temporary directory.
//
// The graphics phase needs a window that stays open while nobody types, so it runs with the window driver on a
// virtual X server (Xvfb); it is skipped where there is none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kFilePrompt[] = "Enter plot filename [or <Enter> to list plot files]: ";
constexpr auto kPromptly = 3s;  // from the signal to the end of the process

std::set<std::string> entriesOf(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

// The working directory with one plot file in it, and a private temporary directory, both watched for leftovers.
struct Workspace {
  ScratchDirectory dir;
  ScratchDirectory temporary;
  std::set<std::string> before;
  Workspace() {
    std::filesystem::copy_file(std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs.plt", dir.file("yagi.plt"));
    before = entriesOf(dir.path());
  }
  RunSpec launch(std::vector<std::string> args) const {
    RunSpec s;
    s.args = std::move(args);
    s.workingDirectory = dir.path();
    s.keepInputOpen = true;
    s.environment["TMPDIR"] = temporary.path();
    return s;
  }
  void expectNothingLeft() const {
    EXPECT_EQ(entriesOf(dir.path()), before);
    EXPECT_TRUE(entriesOf(temporary.path()).empty());
  }
};

void expectEndedBy(const RunOutcome& run, int signalNumber) {
  ASSERT_FALSE(run.timedOut) << "still running " << std::chrono::seconds(kPromptly).count() << " s after the signal";
  ASSERT_TRUE(run.exited) << "killed by signal " << run.signal << " instead of ending with a status";
  EXPECT_EQ(run.status, 128 + signalNumber);
  EXPECT_FALSE(reportsFault(run)) << run.err;
}

class SignalTest : public ::testing::TestWithParam<int> {};

std::string signalName(const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); }

// The text phase: the first file prompt, the user has not typed anything yet.
TEST_P(SignalTest, EndsTheRunAtTheTextModePrompt) {
  const int signalNumber = GetParam();
  Workspace w;
  RunningViewer viewer(w.launch({"--driver=headless"}));
  ASSERT_TRUE(viewer.waitForOutput(kFilePrompt, 20s)) << viewer.outputSoFar();
  viewer.sendSignal(signalNumber);
  expectEndedBy(viewer.finish(kPromptly), signalNumber);
  w.expectNothingLeft();
}

// The same on a terminal: echo and line mode are as they were before the run.
TEST_P(SignalTest, LeavesTheTerminalAsItWasFound) {
  const int signalNumber = GetParam();
  Workspace w;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios found{};
  ASSERT_EQ(tcgetattr(slave, &found), 0);
  const std::string binary = lobeviewBinary();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    close(master);
    if (chdir(w.dir.path().c_str()) != 0) _exit(126);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    execl(binary.c_str(), binary.c_str(), "--driver=headless", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);

  // Read the terminal until the prompt shows, so that the signal comes while the viewer waits for the answer.
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (shown.find(kFilePrompt) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) == 1) {
      char buffer[512];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ASSERT_NE(shown.find(kFilePrompt), std::string::npos) << shown;
  kill(pid, signalNumber);
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + kPromptly;
  bool ended = false;
  while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  termios left{};
  ASSERT_EQ(tcgetattr(slave, &left), 0);
  close(master);
  close(slave);
  ASSERT_TRUE(ended) << "still running after the signal";
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
  EXPECT_EQ(left.c_lflag & (ECHO | ICANON | ISIG), found.c_lflag & (ECHO | ICANON | ISIG));
  EXPECT_EQ(std::memcmp(left.c_cc, found.c_cc, sizeof found.c_cc), 0);
  EXPECT_EQ(left.c_iflag, found.c_iflag);
  EXPECT_EQ(left.c_oflag, found.c_oflag);
  w.expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP), signalName);

// ---- the graphics phase, in a window on a virtual X server ----

std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

// True when the child has ended (it is not reaped here).
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The scheduler's state of a process ('R' running, 'S' sleeping, ...); '?' when it cannot be read.
char processState(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// One Xvfb for the whole suite; it picks a free display number itself and says which (-displayfd).
class VirtualDisplay {
 public:
  static VirtualDisplay& instance() {
    static VirtualDisplay display;
    return display;
  }
  bool available() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  // The ids of the windows whose name starts with "lobeview".
  std::string lobeviewWindows() const {
    return commandOutput("DISPLAY=" + name_ + " timeout 20 xdotool search --name '^lobeview' 2>/dev/null");
  }
  // The same, once they are mapped on the screen.
  std::string visibleLobeviewWindows() const {
    return commandOutput("DISPLAY=" + name_ +
                         " timeout 20 xdotool search --onlyvisible --name '^lobeview' 2>/dev/null");
  }
  // True once the server answers a request (within the timeout).
  bool answers(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
      if (!commandOutput("DISPLAY=" + name_ + " timeout 20 xdotool getdisplaygeometry 2>/dev/null").empty())
        return true;
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  VirtualDisplay() {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) return;
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ready[1], 3);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  pid_t pid_ = -1;
  std::string name_;
};

enum class GraphicsPhase { commandLoop, comparisonPrompt };

struct GraphicsCase {
  int signalNumber;
  GraphicsPhase phase;
};

void PrintTo(const GraphicsCase& c, std::ostream* os) { *os << sigabbrev_np(c.signalNumber); }

class GraphicsSignalTest : public ::testing::TestWithParam<GraphicsCase> {};

TEST_P(GraphicsSignalTest, EndsTheRunAndTakesTheWindowAway) {
  const GraphicsCase& c = GetParam();
  VirtualDisplay& display = VirtualDisplay::instance();
  if (!display.available()) GTEST_SKIP() << "no Xvfb (and xdotool) to show a window on";
  ASSERT_TRUE(display.lobeviewWindows().empty()) << "a window of another run is still there";

  Workspace w;
  std::vector<std::string> args = {"--driver=window"};
  // "A" asks for a comparison antenna: the prompt waits on the graphics page for keys typed into the window.
  if (c.phase == GraphicsPhase::comparisonPrompt) args.push_back("--keys=A");
  args.push_back("yagi");
  RunSpec launch = w.launch(args);
  launch.environment["DISPLAY"] = display.name();
  launch.environment["SDL_VIDEODRIVER"] = "x11";
  launch.environment["WAYLAND_DISPLAY"] = std::nullopt;
  // A busy machine may take a while to bring the server up and the viewer's window onto it: both are waited for
  // by polling, up to generous deadlines, never for a fixed time.
  ASSERT_TRUE(display.answers(60s)) << "the X server does not answer";
  // On a loaded machine the X server now and then turns the viewer's connection away (its error output says
  // "SDL: x11 not available"; seen about once in 150 starts at a load of 15, never on a quiet machine): such a start
  // says nothing of the signals, and is made again, a little later, up to ten times.
  std::optional<RunningViewer> started;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(attempt * 100ms);
    started.emplace(launch);
    while (display.visibleLobeviewWindows().empty() && std::chrono::steady_clock::now() < deadline) {
      if (hasEnded(started->pid())) break;  // it gave up instead
      std::this_thread::sleep_for(20ms);
    }
    if (!display.visibleLobeviewWindows().empty() ||
        started->errorOutputSoFar().find("x11 not available") == std::string::npos)
      break;
    started->finish(kPromptly);
  }
  RunningViewer& viewer = *started;
  ASSERT_FALSE(display.visibleLobeviewWindows().empty()) << "no window appeared\n"
                                                         << viewer.outputSoFar() << viewer.errorOutputSoFar();
  // The first plot is drawn and the viewer waits for a key: it sleeps (rather than runs) a few looks in a row.
  for (int asleep = 0; asleep < 3 && std::chrono::steady_clock::now() < deadline;) {
    asleep = processState(viewer.pid()) == 'S' ? asleep + 1 : 0;
    std::this_thread::sleep_for(20ms);
  }
  viewer.sendSignal(c.signalNumber);
  const RunOutcome run = viewer.finish(kPromptly);
  expectEndedBy(run, c.signalNumber);
  EXPECT_TRUE(display.lobeviewWindows().empty()) << "the window is still there";
  w.expectNothingLeft();
}

std::string graphicsCaseName(const ::testing::TestParamInfo<GraphicsCase>& info) {
  return std::string(sigabbrev_np(info.param.signalNumber)) +
         (info.param.phase == GraphicsPhase::commandLoop ? "_in_the_command_loop" : "_at_the_comparison_prompt");
}

INSTANTIATE_TEST_SUITE_P(Signals, GraphicsSignalTest,
                         ::testing::Values(GraphicsCase{SIGINT, GraphicsPhase::commandLoop},
                                           GraphicsCase{SIGTERM, GraphicsPhase::commandLoop},
                                           GraphicsCase{SIGHUP, GraphicsPhase::commandLoop},
                                           GraphicsCase{SIGINT, GraphicsPhase::comparisonPrompt},
                                           GraphicsCase{SIGTERM, GraphicsPhase::comparisonPrompt},
                                           GraphicsCase{SIGHUP, GraphicsPhase::comparisonPrompt}),
                         graphicsCaseName);

}  // namespace
}  // namespace lobeview::testing
