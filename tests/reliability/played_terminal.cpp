/*
 * Runs the viewer on the slave side of a pseudo-terminal and plays the terminal from the master
 * side. Bytes read from the master are appended to output_, where answer() looks for questions
 * from scanned_ on and writes the replies back. The methods that wait keep reading meanwhile,
 * because a viewer blocked on a full terminal could not go on. finish() and waitUntilStopped() may
 * reap the child; ended_ records that, so the destructor signals only a child not yet reaped.
 */
#include "reliability/played_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <thread>

#include "reliability/reliability_support.h"

namespace lobeview::testing {

namespace {

using Clock = std::chrono::steady_clock;

struct Question {
  std::string_view asked;
  std::string TerminalPart::*answer;  // nullptr: answered by the code below
};

}  // namespace

PlayedTerminal::PlayedTerminal(const TerminalPart& part, const std::vector<std::string>& args,
                               const std::string& directory)
    : part_(part) {
  winsize size{};
  // The default answers of TerminalPart fit this size: cells 16 pixels high and 8 wide give 48 *
  // 16 = 768 by 128 * 8 = 1024, the text area they report.
  size.ws_row = 48;
  size.ws_col = 128;  // no pixel size: the viewer asks the terminal
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  tcgetattr(slave_, &found_);
  const std::string binary = lobeviewBinary();
  std::vector<std::string> argv = {binary};
  argv.insert(argv.end(), args.begin(), args.end());
  int job[2] = {-1, -1};
  if (part.asAJob && pipe(job) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can take one, so setsid() must come
    // before TIOCSCTTY.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    close(master_);
    if (part.asAJob) {
      close(job[0]);
      const pid_t viewer = fork();
      if (viewer != 0) {
        // The shell of the job: it tells the test the viewer's id and each stop, and ends as the viewer ended.
        if (write(job[1], &viewer, sizeof viewer) != sizeof viewer) _exit(125);
        int status = 0;
        // WUNTRACED makes waitpid() return for a stop as well as for the end. After a stop the
        // loop waits on, so a viewer that is continued and stops again is reported again.
        while (waitpid(viewer, &status, WUNTRACED) == viewer) {
          if (WIFSTOPPED(status)) {
            if (write(job[1], "S", 1) != 1) _exit(125);
            continue;
          }
          // The shell dies of the same signal, so that finish(), which waits for the shell, finds
          // the viewer's signal in its status.
          if (WIFSIGNALED(status)) {
            signal(WTERMSIG(status), SIG_DFL);
            kill(getpid(), WTERMSIG(status));
          }
          _exit(WEXITSTATUS(status));
        }
        _exit(125);
      }
      close(job[1]);
      setpgid(0, 0);
      // The new group is in the background until tcsetpgrp() succeeds, and that call raises
      // SIGTTOU in a background group, which by default would stop the viewer here. The loop below
      // restores the default.
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(STDIN_FILENO, getpgrp());
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    // Blocked and ignored signals survive execv(), so what the test runner had set would otherwise
    // reach the viewer.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("TMUX");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Applied after the changes above, so a part can set TERM or TMUX itself. putenv() keeps the
    // pointer, and the strings stay in place until execv().
    for (const std::string& e : part.environment) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(binary.c_str(), raw.data());
    _exit(127);
  }
  // The loops that empty the master end when read() finds nothing; with a blocking descriptor they
  // would hang there.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  viewer_ = pid_;
  if (part.asAJob) {
    close(job[1]);
    jobPipe_ = job[0];
    // Waits for the shell's first message, so pid() is known when the constructor returns. This
    // process's write end is closed first: should the shell die early, read() returns 0 instead of
    // waiting forever.
    if (read(jobPipe_, &viewer_, sizeof viewer_) != sizeof viewer_) viewer_ = -1;
  }
}

PlayedTerminal::~PlayedTerminal() {
  if (pid_ > 0 && !ended_) {
    // Killing the shell would not end the viewer below it, so the viewer is killed separately.
    if (viewer_ > 0 && viewer_ != pid_) kill(viewer_, SIGKILL);
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
    waitpid(pid_, nullptr, 0);
  }
  if (jobPipe_ >= 0) close(jobPipe_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// Replies in the order of asking: each pass takes the earliest question from scanned_ on. With CSI
// 14 t at 10 and CSI c at 40, scanned_ becomes 15, then 43. The 16 bytes kept for a split question
// exceed the longest one (11), and scanned_ only moves forward, so no question is answered twice.
void PlayedTerminal::answer() {
  const Question questions[] = {{"\x1b_Gi=31,s=1", nullptr},
                                {"\x1b[14t", &TerminalPart::textAreaAnswer},
                                {"\x1b[16t", &TerminalPart::cellAnswer},
                                {"\x1b[?2;1S", &TerminalPart::sixelSizeAnswer},
                                {"\x1b[c", nullptr},
                                {"\x1b[5n", &TerminalPart::statusAnswer}};
  std::string reply;
  for (;;) {
    std::size_t best = std::string::npos;
    const Question* which = nullptr;
    for (const Question& q : questions) {
      const std::size_t at = output_.find(q.asked, scanned_);
      if (at < best) {
        best = at;
        which = &q;
      }
    }
    if (which == nullptr) break;
    scanned_ = best + which->asked.size();
    if (which->answer != nullptr) {
      reply += part_.*(which->answer);
    } else if (which->asked[1] == '_') {
      if (part_.kitty) reply += "\x1b_Gi=31;OK\x1b\\";
    } else if (part_.answerDeviceAttributes) {
      reply += part_.sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
      // The end of the output so far, not the place of the question: the late answer waits until
      // the output grows past it.
      attributesAnsweredAt_ = output_.size();
    }
  }
  // A question cut in two by a read is found whole next time.
  if (output_.size() > scanned_ + 16) scanned_ = output_.size() - 16;
  if (!part_.lateAnswer.empty() && !lateSent_ && attributesAnsweredAt_ > 0 && output_.size() > attributesAnsweredAt_) {
    lateSent_ = true;
    reply += part_.lateAnswer;
  }
  for (std::string_view left = reply; !left.empty();) {
    const ssize_t n = write(master_, left.data(), left.size());
    if (n > 0) left.remove_prefix(static_cast<std::size_t>(n));
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
  }
}

// done() is tested before the deadline and again after each wait of at most 20 ms, so it may watch
// more than the output. When it already holds, nothing is read.
bool PlayedTerminal::readUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() >= end) return false;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    std::array<char, 65536> bytes{};
    const ssize_t n = read(master_, bytes.data(), bytes.size());
    if (n > 0) {
      output_.append(bytes.data(), static_cast<std::size_t>(n));
      answer();
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      // The viewer has ended and closed its side: nothing more will come.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (done()) return true;
      if (waitpid(pid_, nullptr, WNOHANG | WNOWAIT) != 0 && Clock::now() >= end) return false;
    }
  }
  return true;
}

bool PlayedTerminal::readUntilShown(std::string_view text, std::size_t from, std::chrono::milliseconds deadline) {
  return readUntil([&] { return output_.find(text, from) != std::string::npos; }, deadline);
}

// After 120 s it returns with the remaining bytes untyped and reports nothing.
void PlayedTerminal::type(std::string_view bytes) {
  const auto end = Clock::now() + std::chrono::seconds(120);
  while (!bytes.empty() && Clock::now() < end) {
    const ssize_t n = write(master_, bytes.data(), std::min<std::size_t>(bytes.size(), 4096));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      readUntil([] { return true; }, std::chrono::milliseconds(0));
      // Wakes when the terminal takes more input or when the viewer has written something.
      pollfd p[2] = {{master_, POLLIN, 0}, {master_, POLLOUT, 0}};
      poll(p, 2, 20);
    }
    // What the viewer wrote meanwhile is taken, so that it never waits on a full terminal.
    for (;;) {
      std::array<char, 65536> out{};
      const ssize_t r = read(master_, out.data(), out.size());
      if (r <= 0) break;
      output_.append(out.data(), static_cast<std::size_t>(r));
      answer();
    }
  }
}

// Exit status 3 gives 3 and SIGTERM (15) gives -16. At the deadline ended_ stays false, which
// leaves the kill to the destructor.
int PlayedTerminal::finish(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) != pid_) {
    if (Clock::now() >= end) return -1000;
    readUntil([] { return true; }, std::chrono::milliseconds(0));
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) == 1) {
      std::array<char, 65536> out{};
      const ssize_t r = read(master_, out.data(), out.size());
      if (r > 0) {
        output_.append(out.data(), static_cast<std::size_t>(r));
        answer();  // the run's last question (its status) is answered as the terminal would
      }
    }
  }
  ended_ = true;
  // What the viewer wrote last.
  for (;;) {
    std::array<char, 65536> out{};
    const ssize_t r = read(master_, out.data(), out.size());
    if (r <= 0) break;
    output_.append(out.data(), static_cast<std::size_t>(r));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1 - WTERMSIG(status);
}

// A job's stop arrives through the pipe, since waitpid() here sees only the shell. Each stop is
// consumed once, so a second call waits for the next one.
bool PlayedTerminal::waitUntilStopped(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  int status = 0;
  while (Clock::now() < end) {
    if (jobPipe_ >= 0) {
      pollfd j{jobPipe_, POLLIN, 0};
      char stop = 0;
      if (poll(&j, 1, 0) == 1 && read(jobPipe_, &stop, 1) == 1 && stop == 'S') return true;
    }
    const pid_t got = waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (got == pid_ && WIFSTOPPED(status)) return true;
    if (got == pid_) {
      ended_ = true;
      return false;
    }
    readUntil([] { return true; }, std::chrono::milliseconds(0));
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 20) == 1) {
      std::array<char, 65536> out{};
      const ssize_t r = read(master_, out.data(), out.size());
      // Only collected: scanned_ does not move, so a question in these bytes is found by the next
      // answer().
      if (r > 0) output_.append(out.data(), static_cast<std::size_t>(r));
    }
  }
  return false;
}

// The test holds the slave side open itself, so the modes can still be read after the viewer has
// ended.
termios PlayedTerminal::modes() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

int PlayedTerminal::unreadInput() const {
  int count = 0;
  ioctl(slave_, FIONREAD, &count);
  return count;
}

// Of the local flags only these four count; the control flags and line speeds are not compared.
bool sameModes(const termios& a, const termios& b) {
  return (a.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == (b.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) &&
         a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace lobeview::testing
