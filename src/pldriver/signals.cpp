#include "pldriver/signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace lobeview {

namespace {

volatile sig_atomic_t brightText = 0;

extern "C" void endOnSignal(int signalNumber) {
  // Only async-signal-safe calls here.
  if (brightText && isatty(STDOUT_FILENO)) {
    static const char reset[] = "\x1b[0m";
    [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, reset, sizeof reset - 1);
  }
  _exit(128 + signalNumber);
}

}  // namespace

void noteBrightText(bool on) { brightText = on ? 1 : 0; }

void endRunOnSignals() {
  struct sigaction action {};
  action.sa_handler = endOnSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace lobeview
