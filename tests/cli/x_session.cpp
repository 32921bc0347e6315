/*
 * Gives tests an X server process, starts a viewer on it and turns its pictures into pixels or
 * pages that can be compared. An XvfbServer yields a display string, which toolSpec puts into a
 * tool's environment so that the tool finds the server. startWindowedRun hands only its search
 * tool the `display` argument, so the launch it is given must name the display itself. It leaves
 * the child in the caller's `run` even on failure, which lets whyNoWindow be called on it
 * afterwards.
 */
#include "cli/x_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "pldriver/page_output.h"

namespace lobeview::testing {

using namespace std::chrono_literals;

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool decodeRgb(const std::string& png, RgbImage& image) {
  // libpng's simplified API needs the struct zeroed and its version set before the first call.
  png_image info;
  std::memset(&info, 0, sizeof info);
  info.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&info, png.data(), png.size())) return false;
  info.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(info.width);
  image.height = static_cast<int>(info.height);
  image.rgb.assign(PNG_IMAGE_SIZE(info), 0);
  // With no background given, transparent pixels are composited onto the buffer's own content, so
  // the zero fill above makes them black. A row stride of 0 means tightly packed rows.
  return png_image_finish_read(&info, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

ChildSpec toolSpec(const std::string& display, std::vector<std::string> argv) {
  ChildSpec launch;
  launch.argv = std::move(argv);
  launch.environment["DISPLAY"] = display;
  launch.timeout = 15s;
  return launch;
}

std::string startWindowedRun(std::optional<ChildProcess>& run, const ChildSpec& launch, const std::string& xdotool,
                             const std::string& display) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(attempt * 200ms);
    run.emplace(launch);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      const ChildResult found = runChild(toolSpec(display, {xdotool, "search", "--name", "^lobeview - "}));
      if (found.status == 0 && !found.out.empty()) return found.out.substr(0, found.out.find('\n'));
      if (!run->running()) break;
      std::this_thread::sleep_for(50ms);
    }
    if (run->running()) return {};
  }
  return {};
}

std::string whyNoWindow(ChildProcess& run) {
  const bool ended = run.wait(1s);
  const ChildResult result = run.result();
  return (ended ? "the run ended with status " + std::to_string(result.status) : std::string("the run still ran")) +
         "; its output: \"" + result.out + "\"; its error output: \"" + result.err + "\"";
}

PageBytes snapshotPage(const std::string& path) {
  const std::string png = readFileBytes(path);
  PageBytes page{};
  EXPECT_TRUE(decodePagePng(std::vector<unsigned char>(png.begin(), png.end()), page)) << path;
  return page;
}

PageBytes headlessPage(const ScratchDirectory& scratch, const std::string& keys, const std::string& plotFile) {
  ChildSpec headless;
  headless.argv = {LOBEVIEW_BINARY, "--driver=headless", "--keys=" + keys, "--snapshot=" + scratch.file("headless.png"),
                   plotFile};
  headless.workingDirectory = LOBEVIEW_SOURCE_DIR;
  const ChildResult reference = testing::runChild(headless);
  EXPECT_EQ(reference.status, 0) << reference.err;
  return snapshotPage(scratch.file("headless.png"));
}

XvfbServer::XvfbServer(const std::string& program, const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // With fds {3, 4} the read end is closed first, then 4 is copied onto 3. If the write end is 3
    // already, the close below would shut the very descriptor -displayfd names.
    if (fds[1] != 3) {
      dup2(fds[1], 3);
      close(fds[1]);
    }
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Without this close the parent would hold the pipe open itself, and a server that dies early
  // would cost the full 15 s instead of giving end of file at once.
  close(fds[1]);
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') {
      // Set only at the newline: "99\n" gives ":99", while a number cut short leaves display()
      // empty.
      display_ = ":" + number;
      break;
    }
    number.push_back(c);
  }
  close(fds[0]);
}

XvfbServer::~XvfbServer() {
  // The -1 left by a failed pipe or fork must not reach kill(), which takes it to mean every
  // process it may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace lobeview::testing
