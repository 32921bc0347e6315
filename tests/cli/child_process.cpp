/*
 * Starts a program with its standard input, output and error tied to files in a new temporary
 * directory, then polls until it ends or its time is up. The constructor does all the setup and
 * the fork; running() reaps the child and records its status, and wait() calls running() in a
 * loop. The ended_ flag keeps a reaped pid from being waited for or killed again. The files last
 * until the destructor, so result() has to be called before then.
 */
#include "cli/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace lobeview::testing {

ChildProcess::ChildProcess(const ChildSpec& launch) {
  // mkdtemp replaces the six X's in place, so the pattern has to be a writable string; afterwards
  // it holds the real directory name.
  std::string pattern = (std::filesystem::temp_directory_path() / "lobeview-child-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  scratch_ = pattern;
  writeFile(scratch_ + "/in", launch.input);

  // Everything the child needs is prepared before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> environment = environmentWith(launch.environment);
  std::vector<char*> envp;
  // envp and argv only point into these strings, so both vectors of strings must stay unchanged
  // until execve.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments = launch.argv;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string inPath = scratch_ + "/in", outPath = scratch_ + "/out", errPath = scratch_ + "/err";
  const int in = open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open the child's files");

  pid_ = fork();
  if (pid_ == 0) {
    if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) _exit(126);
    // The copies dup2 makes do not inherit close-on-exec, so they stay open across execve while
    // the originals close.
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in);
  close(out);
  close(err);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

bool ChildProcess::running() {
  if (ended_) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, which leaves ended_ false.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return !ended_;
}

bool ChildProcess::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // running() comes before the deadline check, so a child that has already ended counts as ended
  // even with a zero timeout.
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      ended_ = true;
      timedOut_ = true;
      status_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

ChildResult ChildProcess::result() {
  ChildResult r;
  r.status = status_;
  r.timedOut = timedOut_;
  r.out = readFileBytes(scratch_ + "/out");
  r.err = readFileBytes(scratch_ + "/err");
  return r;
}

ChildResult runChild(const ChildSpec& launch) {
  ChildProcess child(launch);
  child.wait(launch.timeout);
  return child.result();
}

}  // namespace lobeview::testing
