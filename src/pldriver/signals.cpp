// The ends of a run that the viewer does not see coming. A signal handler may only make async-signal-safe calls, so
// everything it needs is kept ready in plain static storage: the terminal's modes as they were found and the bytes
// that clear the picture and show the cursor. An abort (a failed assertion, an exception nobody caught) runs no
// atexit handler, so SIGABRT restores the terminal too and then takes its default course, leaving a core as before.
#include "pldriver/signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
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

void forgetTerminalModes() { gTerminalNoted = 0; }

void restoreTerminal() {
  if (!gTerminalNoted) return;
  gTerminalNoted = 0;
  writeAll(gTerminal.fd, gTerminal.sequence, gTerminal.length);
  tcsetattr(gTerminal.fd, TCSANOW, &gTerminal.modes);
}

}  // namespace lobeview
