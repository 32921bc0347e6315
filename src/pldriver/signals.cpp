// The ends of a run that the viewer does not see coming. A signal handler may only make async-signal-safe calls, so
// everything it needs is kept ready in plain static storage: the terminal's modes as they were found and the bytes
// that clear the picture and show the cursor. An abort (a failed assertion, an exception nobody caught) runs no
// atexit handler, so SIGABRT restores the terminal too and then takes its default course, leaving a core as before.
#include "pldriver/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "base/atomic_file.h"
#include "pldriver/nec_deck_run.h"

namespace lobeview {

namespace {

volatile sig_atomic_t brightText = 0;

struct TerminalToRestore {
  int fd = -1;
  termios modes{};
  char sequence[256] = {};
  std::size_t length = 0;
};
TerminalToRestore gTerminal;
// Set once gTerminal is complete, cleared before it changes: a handler never sees half of it.
volatile sig_atomic_t gTerminalNoted = 0;
// The modes and bytes that take the terminal again after a stop (the graphics driver's raw mode and screen).
TerminalToRestore gTakeBack;
volatile sig_atomic_t gTakeBackNoted = 0;
volatile sig_atomic_t gContinued = 0;
// The continue handler writes a byte here, so that a driver about to wait (poll) for a key is woken even when the
// stop came between its last look at gContinued and the wait. Non-blocking both ends; -1 until made.
int gContinuedPipe[2] = {-1, -1};

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

extern "C" void endOnSignal(int signalNumber) {
  removeTemporaryFileInProgress();  // the file it was to replace stays as it was
  removeNecRunInProgress();         // nec2c stopped, its private files removed
  restoreTerminal();
  if (brightText && isatty(STDOUT_FILENO)) {
    static const char reset[] = "\x1b[0m";
    writeAll(STDOUT_FILENO, reset, sizeof reset - 1);
  }
  _exit(128 + signalNumber);
}

// The other signals that end a process (SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, ...): the terminal is given back and
// the temporary file removed, and the signal then takes its default course, a core or a silent end as before.
extern "C" void restoreThenDefault(int signalNumber) {
  removeTemporaryFileInProgress();
  restoreTerminal();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // delivered as the handler returns
}

void putTerminal(const TerminalToRestore& t) {
  // A picture still queued for a terminal that reads slowly would hold the bytes up: it is dropped (the bytes end a
  // picture cut off in the middle).
  if (t.length > 0) tcflush(t.fd, TCOFLUSH);
  writeAll(t.fd, t.sequence, t.length);
  tcsetattr(t.fd, TCSANOW, &t.modes);
}

// A stop (kill -TSTP; Ctrl-Z is off in raw mode): the terminal as it was found for the shell, then the stop itself.
extern "C" void stopWithTerminalGivenBack(int signalNumber) {
  const int saved = errno;
  if (gTerminalNoted) putTerminal(gTerminal);
  signal(signalNumber, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signalNumber);
  raise(signalNumber);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  signal(signalNumber, stopWithTerminalGivenBack);
  errno = saved;
}

// Continued (fg): the driver's raw mode and screen again, and a note for it to draw the page again.
extern "C" void takeTerminalBack(int) {
  const int saved = errno;
  if (gTerminalNoted && gTakeBackNoted) {
    putTerminal(gTakeBack);
    gContinued = 1;
    if (gContinuedPipe[1] >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t written = write(gContinuedPipe[1], &byte, 1);  // full: a wake-up is pending
    }
  }
  errno = saved;
}

extern "C" void restoreOnAbort(int signalNumber) {
  restoreTerminal();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

extern "C" void restoreAtExit() { restoreTerminal(); }

}  // namespace

void noteBrightText(bool on) { brightText = on ? 1 : 0; }

void endRunOnSignals() {
  struct sigaction action {};
  action.sa_handler = endOnSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  action.sa_handler = restoreThenDefault;
  for (int s : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF}) {
    struct sigaction found {};
    // A signal ignored by whoever started the run stays ignored (nohup, a shell's trap '' PIPE).
    if (sigaction(s, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
  action.sa_handler = stopWithTerminalGivenBack;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = takeTerminalBack;
  sigaction(SIGCONT, &action, nullptr);
  // Past a file size limit (ulimit -f) a write fails with EFBIG, which the writer reports, instead of the signal
  // that would kill the run and leave its temporary file behind.
  signal(SIGXFSZ, SIG_IGN);
}

void noteTerminalModes(int fd, const termios& modes, std::string_view sequence) {
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    handlersInstalled = true;
    std::atexit(restoreAtExit);
    struct sigaction action {};
    action.sa_handler = restoreOnAbort;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
  }
  gTerminalNoted = 0;
  gTerminal.fd = fd;
  gTerminal.modes = modes;
  gTerminal.length = std::min(sequence.size(), sizeof gTerminal.sequence - 1);
  std::copy_n(sequence.data(), gTerminal.length, gTerminal.sequence);
  gTerminalNoted = 1;
}

void noteTerminalTakeBack(const termios& modes, std::string_view sequence) {
  gTakeBackNoted = 0;
  gTakeBack.fd = gTerminal.fd;
  gTakeBack.modes = modes;
  gTakeBack.length = std::min(sequence.size(), sizeof gTakeBack.sequence - 1);
  std::copy_n(sequence.data(), gTakeBack.length, gTakeBack.sequence);
  if (gContinuedPipe[0] < 0 && pipe2(gContinuedPipe, O_NONBLOCK | O_CLOEXEC) != 0) gContinuedPipe[0] = -1;
  gTakeBackNoted = 1;
}

int continuedDescriptor() { return gContinuedPipe[0]; }

bool terminalTakenBack() {
  if (!gContinued) return false;
  gContinued = 0;
  char drained[64];
  while (gContinuedPipe[0] >= 0 && read(gContinuedPipe[0], drained, sizeof drained) > 0) {
  }
  return true;
}

void forgetTerminalModes() {
  gTerminalNoted = 0;
  gTakeBackNoted = 0;
}

void restoreTerminal() {
  if (!gTerminalNoted) return;
  gTerminalNoted = 0;
  gTakeBackNoted = 0;
  putTerminal(gTerminal);
}

}  // namespace lobeview
