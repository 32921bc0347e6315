/*
 * Launches the viewer as a child process and reports how it ended, together with helpers that
 * build its input files and read its results. A RunningViewer starts the child in its constructor,
 * with standard output and error going to files in a scratch directory that can be read while the
 * child runs. finish() then waits for the end or the deadline, reaps the child and collects
 * status, time, peak memory and both outputs. The destructor kills a child that was not finished
 * and removes the scratch directory, so outputs must be read before then.
 */
#include "reliability/reliability_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace lobeview::testing {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

std::string lobeviewBinary() { return LOBEVIEW_BINARY; }

// Repeats one chunk of at most 1 MiB, so memory stays small whatever the count: 256 MiB of fill is
// 256 writes of the same chunk. A count of 0 gives an empty chunk, but the loop is then never
// entered.
void writeLargeFile(const std::string& path, std::string_view head, char fill, std::size_t count,
                    std::string_view tail) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  const std::string chunk(std::min<std::size_t>(count, 1u << 20), fill);
  for (std::size_t left = count; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

RunningViewer::RunningViewer(const RunSpec& launch) : scratch_(makeTemporaryDirectory("lobeview-child")) {
  chmod(scratch_.c_str(), 0755);
  std::vector<std::string> arguments;
  // Only root can switch user; otherwise the viewer runs as the current one. setpriv replaces
  // itself with the viewer, so pid_ still names the viewer, and "--" keeps setpriv from taking the
  // viewer's options as its own.
  if (launch.asUnprivilegedUser && geteuid() == 0) {
    arguments = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                 "--clear-groups", "--"};
  }
  arguments.push_back(lobeviewBinary());
  arguments.insert(arguments.end(), launch.args.begin(), launch.args.end());

  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> environment = environmentWith(launch.environment);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Files rather than pipes: the child cannot stall on a full pipe that nobody drains.
  const std::string outPath = scratch_ + "/out", errPath = scratch_ + "/err";
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Close-on-exec matters most for the write end: a viewer that held its own copy would never see
  // the end of its input. The descriptors made by dup2 do not carry the flag.
  int pipeEnds[2];
  if (out < 0 || err < 0 || pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot set up the child");
  const int inputFile = launch.inputPath.empty() ? -1 : open(launch.inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (!launch.inputPath.empty() && inputFile < 0) throw std::runtime_error("cannot open " + launch.inputPath);

  started_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ == 0) {
    if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
    dup2(inputFile >= 0 ? inputFile : pipeEnds[0], STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // The test runner may block or ignore signals; the viewer must start with the defaults a shell gives it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored signal stays ignored across execve, and this constructor leaves SIGPIPE ignored
    // in the parent, so a later child would inherit that.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out);
  close(err);
  // With the parent's read end gone, writing to a child that has ended fails with EPIPE instead of
  // blocking on a full pipe.
  close(pipeEnds[0]);
  if (inputFile >= 0) close(inputFile);
  if (pid_ < 0) throw std::runtime_error("fork failed");
  inputPipe_ = pipeEnds[1];
  // A child that ends without reading all of its input must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  while (written < launch.input.size()) {
    const ssize_t n = write(inputPipe_, launch.input.data() + written, launch.input.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  if (!launch.keepInputOpen) {
    close(inputPipe_);
    inputPipe_ = -1;
  }
}

// Once finish() has reaped the child its pid may belong to another process, hence the test of
// ended_ before the kill.
RunningViewer::~RunningViewer() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (inputPipe_ >= 0) close(inputPipe_);
  removeTree(scratch_);
}

std::string RunningViewer::outputSoFar() const { return readFileBytes(scratch_ + "/out"); }

std::string RunningViewer::errorOutputSoFar() const { return readFileBytes(scratch_ + "/err"); }

bool RunningViewer::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (outputSoFar().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void RunningViewer::sendSignal(int signalNumber) { kill(pid_, signalNumber); }

// Call it once, after any sendSignal(), because it reaps the child.
RunOutcome RunningViewer::finish(std::chrono::milliseconds timeout) {
  RunOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  struct rusage usage {};
  for (;;) {
    // wait4 gives the resource usage of this child alone, so the peak memory of earlier runs does
    // not mix in.
    const pid_t got = wait4(pid_, &status, WNOHANG, &usage);
    if (got == pid_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      wait4(pid_, &status, 0, &usage);
      outcome.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ended_ = true;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  if (inputPipe_ >= 0) {
    close(inputPipe_);
    inputPipe_ = -1;
  }
  // After a timeout the status reflects the SIGKILL sent above, not an end of the viewer's own, so
  // it is not decoded.
  if (!outcome.timedOut) {
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  outcome.maxRssKilobytes = usage.ru_maxrss;
  outcome.out = readFileBytes(scratch_ + "/out");
  outcome.err = readFileBytes(scratch_ + "/err");
  return outcome;
}

RunOutcome runViewer(const RunSpec& launch) {
  RunningViewer child(launch);
  return child.finish(launch.timeout);
}

bool reportsFault(const RunOutcome& outcome) {
  for (const char* sign : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "terminate called", "Aborted"})
    if (outcome.err.find(sign) != std::string::npos) return true;
  return false;
}

// Values go in unchecked, one to a line, so a test can pass text that is no number. An empty
// elevation list leaves out that section's heading too.
std::string plotFileText(const std::vector<std::string>& azimuth, const std::vector<std::string>& elevation,
                         const std::string& headerLine2) {
  std::string text = "Hostile input\r\n" + headerLine2 + "\r\n14.150 MHz\r\nAzimuth pattern\r\n";
  for (const std::string& value : azimuth) text += value + "\r\n";
  if (!elevation.empty()) {
    text += "Elevation pattern\r\n";
    for (const std::string& value : elevation) text += value + "\r\n";
  }
  return text;
}

// Pages count from 0 and rows from 1, with 25 rows of 80 characters to a page: page 1, row 3
// starts at 2000 + 160 = 2160. A start beyond the end of the dump makes substr throw.
std::string textRow(const std::string& textDump, int page, int row) {
  std::string line = textDump.substr(static_cast<std::size_t>(page * 2000 + (row - 1) * 80), 80);
  for (char& c : line)
    if (c == '\0') c = ' ';
  return line;
}

}  // namespace lobeview::testing
