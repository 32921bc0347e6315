// The terminal plot driver. While the graphics mode is in force the terminal is in raw mode (no echo, no line
// buffering, no flow control, Ctrl-Z and Ctrl-\ off; Ctrl-C still ends the run), on its alternate screen with the
// cursor hidden, and the shown page is drawn at the top left whenever the display surface presents it, which it does
// only when the page changed. Leaving the graphics mode takes the picture away, shows the cursor, goes back to the
// main screen with its text as it was, and puts the terminal's modes back; signals, an abort and exit do the same
// through signals.cpp, which is told what to undo the moment there is something to undo.
//
// When the terminal changes its size (SIGWINCH), the page is drawn again at the scale that fits the new size; Ctrl-L
// draws it again as it is.
//
// The keys the terminal sends are decoded by TerminalKeyDecoder; a lone Esc is told from the start of a sequence by
// waiting kEscapeWaitMilliseconds for the rest, which a terminal sends in one write.
#include "pldriver/terminal_graphics_driver.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "pldriver/signals.h"
#include "pldriver/terminal_keys.h"
#include "pldriver/terminal_picture.h"

namespace lobeview {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
constexpr int kEscapeWaitMilliseconds = 100;
// Inside tmux, how long the questions about pictures go unanswered before they are asked again.
constexpr auto kTmuxAskAgain = std::chrono::milliseconds(1000);
// kitty's question: a 1 x 1 image that is only checked (a=q), never stored; a terminal that speaks the protocol
// answers "i=31;OK", one that does not ignores the string.
constexpr std::string_view kKittyQuestion = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kSizeQuestions = "\x1b[14t\x1b[16t";
// The largest sixel image (XTSMGRAPHICS). xterm shows none larger than its maxGraphicSize, 1000 x 1000 unless set,
// and draws nothing at all of a larger one; a terminal that does not say is held to that.
constexpr std::string_view kSixelSizeQuestion = "\x1b[?2;1S";
constexpr int kAssumedSixelMax = 1000;
constexpr std::string_view kDeviceAttributes = "\x1b[c";

// Writes all of it, waiting while the terminal is slow to take it. False when the terminal is gone.
bool writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(kOutput, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR)) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{kOutput, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else {
      return false;
    }
  }
  return true;
}

termios rawModes(const termios& found) {
  termios raw = found;
  raw.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // The terminal must never be left in this state: no stop with Ctrl-Z, no core with Ctrl-\ (neither would put it
  // back); Ctrl-C ends the run as a signal does, with the terminal restored.
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  return raw;
}

// The numbers of CSI parameters "a;b;c".
std::vector<int> numbersOf(std::string_view parameters) {
  std::vector<int> numbers;
  while (true) {
    const std::size_t semicolon = parameters.find(';');
    const std::string_view one = parameters.substr(0, semicolon);
    int n = 0;
    const auto [end, ec] = std::from_chars(one.data(), one.data() + one.size(), n);
    numbers.push_back(ec == std::errc{} && end == one.data() + one.size() ? n : -1);
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
  }
  return numbers;
}

// Set by SIGWINCH while the graphics mode is in force: the terminal changed its size.
volatile sig_atomic_t gResized = 0;
extern "C" void noteResize(int) { gResized = 1; }

std::string forTerminal(const TerminalGraphics& graphics, std::string_view sequence) {
  return graphics.tmux ? wrapForTmux(sequence) : std::string(sequence);
}

class TerminalGraphicsDriver : public PlotDriver {
 public:
  TerminalGraphicsDriver(const TerminalGraphics& graphics, Phosphor phosphor)
      : graphics_(graphics), phosphor_(phosphor), scale_(terminalPictureScale(graphics)) {
    restore_ = "\x1b\\";  // ends a picture cut off in the middle by a signal
    if (graphics_.pictures == TerminalPictures::kitty) restore_ += forTerminal(graphics_, "\x1b_Ga=d,d=A,q=2\x1b\\");
    restore_ += "\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
  }
  ~TerminalGraphicsDriver() override { close(); }

  bool open(std::string_view) override {
    if (open_) return true;
    std::fflush(stdout);
    if (tcgetattr(kInput, &found_) != 0) return false;
    const termios raw = rawModes(found_);
    noteTerminalModes(kInput, found_, restore_);
    if (tcsetattr(kInput, TCSANOW, &raw) != 0) {
      forgetTerminalModes();
      return false;
    }
    open_ = true;
    shownImage_ = 0;
    shown_.reset();
    gResized = 0;
    struct sigaction resize {};
    resize.sa_handler = noteResize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &previousResize_);
    writeAll("\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J");
    return true;
  }

  void close() override {
    if (!open_) return;
    open_ = false;
    sigaction(SIGWINCH, &previousResize_, nullptr);
    forgetTerminalModes();
    writeAll(restore_);
    tcsetattr(kInput, TCSADRAIN, &found_);
  }

  void present(const PageBytes& page) override {
    if (!open_) return;
    shown_ = page;
    std::string bytes = "\x1b[H";
    if (graphics_.pictures == TerminalPictures::kitty) {
      // The new picture goes over the old one before the old one is deleted, so nothing blinks.
      const int image = shownImage_ == 1 ? 2 : 1;
      const std::string commands = encodeKittyPicture(page, scale_, phosphor_, image);
      if (graphics_.tmux) {
        for (std::size_t at = 0; at < commands.size();) {
          const std::size_t end = commands.find("\x1b\\", at) + 2;
          bytes += wrapForTmux(std::string_view(commands).substr(at, end - at));
          at = end;
        }
      } else {
        bytes += commands;
      }
      if (shownImage_ != 0) bytes += forTerminal(graphics_, kittyDeleteImage(shownImage_));
      shownImage_ = image;
    } else {
      bytes += forTerminal(graphics_, encodeSixelPicture(page, scale_, phosphor_));
    }
    if (!writeAll(bytes)) hungUp_ = true;
  }

  DriverKey pollKey() override {
    if (gResized) redrawAtNewSize();
    readWaiting();
    if (decoder_.holdingBack() && Clock::now() - heldSince_ >= std::chrono::milliseconds(kEscapeWaitMilliseconds))
      decoder_.flush();
    while (decoder_.hasKey()) {
      std::string key = decoder_.takeKey();
      if (key != kRedraw) return {KeyStatus::key, std::move(key)};
      redraw();
    }
    if (hungUp_) return {KeyStatus::quit, {}};
    return {};
  }

  void waitForInput(int maxMilliseconds) override {
    if (!open_ || decoder_.hasKey() || hungUp_ || gResized) return;
    int wait = maxMilliseconds < 0 ? -1 : maxMilliseconds;  // -1: poll waits as long as it takes
    if (decoder_.holdingBack()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          heldSince_ + std::chrono::milliseconds(kEscapeWaitMilliseconds) - Clock::now());
      wait = std::clamp(static_cast<int>(left.count()), 0, wait < 0 ? kEscapeWaitMilliseconds : wait);
    }
    pollfd p{kInput, POLLIN, 0};
    poll(&p, 1, wait);
  }

 private:
  // The terminal changed its size: the picture is drawn again, at the scale that fits now, on a cleared screen (a
  // terminal may move or cut a picture as it reflows its text).
  void redrawAtNewSize() {
    gResized = 0;
    winsize size{};
    if (ioctl(kOutput, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0) {
      graphics_.pixelWidth = size.ws_xpixel;
      graphics_.pixelHeight = size.ws_ypixel;
      if (size.ws_row > 0) graphics_.cellHeight = size.ws_ypixel / size.ws_row;
      scale_ = terminalPictureScale(graphics_);
    }
    redraw();
  }

  // The page shown is drawn again on a cleared screen: after a resize, or on Ctrl-L when something (tmux redrawing
  // its pane, a message written to the terminal) took the picture away.
  void redraw() {
    if (!shown_) return;
    std::string clear = "\x1b[H\x1b[2J";
    if (graphics_.pictures == TerminalPictures::kitty) clear += forTerminal(graphics_, "\x1b_Ga=d,d=A,q=2\x1b\\");
    shownImage_ = 0;
    writeAll(clear);
    present(*shown_);
  }

  void readWaiting() {
    if (!open_) return;
    for (;;) {
      pollfd p{kInput, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return;
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        hungUp_ = true;
        return;
      }
      char bytes[256];
      const ssize_t count = read(kInput, bytes, sizeof bytes);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        if (count < 0 && errno != EAGAIN) hungUp_ = true;
        return;
      }
      const bool wasHolding = decoder_.holdingBack();
      decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
      if (decoder_.holdingBack() && !wasHolding) heldSince_ = Clock::now();
    }
  }

  TerminalGraphics graphics_;
  Phosphor phosphor_;
  int scale_;
  std::string restore_;
  termios found_{};
  bool open_ = false;
  bool hungUp_ = false;
  int shownImage_ = 0;              // kitty's id of the picture on the screen; 0 none
  std::optional<PageBytes> shown_;  // the page last presented
  struct sigaction previousResize_ {};
  TerminalKeyDecoder decoder_;
  Clock::time_point heldSince_{};
};

}  // namespace

TerminalAnswers parseTerminalAnswers(std::string_view bytes) {
  TerminalAnswers answers;
  std::size_t at = 0;
  while ((at = bytes.find('\x1b', at)) != std::string_view::npos) {
    if (at + 1 >= bytes.size()) break;
    if (bytes[at + 1] == '_') {
      const std::size_t end = bytes.find("\x1b\\", at);
      if (end == std::string_view::npos) break;
      const std::string_view body = bytes.substr(at + 2, end - at - 2);
      if (body.starts_with("Gi=31") && body.find(";OK") != std::string_view::npos) answers.kittyGraphics = true;
      at = end + 2;
      continue;
    }
    if (bytes[at + 1] != '[') {
      ++at;
      continue;
    }
    std::size_t i = at + 2;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';' || bytes[i] == '?')) ++i;
    if (i >= bytes.size()) break;
    const std::string_view parameters = bytes.substr(at + 2, i - at - 2);
    const char final = bytes[i];
    if (final == 'S' && parameters.starts_with("?2;0;")) {
      const std::vector<int> n = numbersOf(parameters.substr(5));
      if (n.size() == 2 && n[0] > 0 && n[1] > 0) {
        answers.sixelMaxWidth = n[0];
        answers.sixelMaxHeight = n[1];
      }
    } else if (final == 'c' && parameters.starts_with('?')) {
      for (const int n : numbersOf(parameters.substr(1))) answers.sixel |= n == 4;
      answers.complete = true;
    } else if (final == 't') {
      const std::vector<int> n = numbersOf(parameters);
      if (n.size() == 3 && n[0] == 4 && n[1] > 0 && n[2] > 0) {
        answers.pixelHeight = n[1];
        answers.pixelWidth = n[2];
      } else if (n.size() == 3 && n[0] == 6 && n[1] > 0 && n[2] > 0) {
        answers.cellHeight = n[1];
        answers.cellWidth = n[2];
      }
    }
    at = i + 1;
  }
  return answers;
}

TerminalGraphics probeTerminalGraphics(int waitMilliseconds) {
  TerminalGraphics graphics;
  const char* tmux = std::getenv("TMUX");
  graphics.tmux = tmux != nullptr && *tmux != '\0';
  if (isatty(kInput) != 1 || isatty(kOutput) != 1) return graphics;
  termios found{};
  if (tcgetattr(kInput, &found) != 0) return graphics;
  std::fflush(stdout);
  termios quiet = rawModes(found);
  noteTerminalModes(kInput, found, "");
  tcsetattr(kInput, TCSANOW, &quiet);

  // Inside tmux the questions about pictures go through its passthrough to the terminal it runs in, whose answers
  // tmux hands back; tmux's own device attributes would speak for tmux, which passes pictures it cannot show. Sizes
  // are asked of tmux, whose pane is the text area.
  // A terminal that knows no application program command (the Linux console) prints kitty's question as text: the
  // cursor is saved before and put back after the questions, and what was printed is erased.
  std::string questions =
      "\x1b"
      "7" +
      forTerminal(graphics, kKittyQuestion);
  questions += kSizeQuestions;
  questions += forTerminal(graphics, kSixelSizeQuestion);
  questions += forTerminal(graphics, kDeviceAttributes);
  questions +=
      "\x1b"
      "8\x1b[K";
  // tmux drops what a pane passes through while its client is not ready (a session's first command runs as the
  // client attaches and redraws), and a client that has asked the terminal its own device attributes takes the
  // first such answer for its own: inside tmux the questions are asked again each second until the terminal's
  // device attributes come. An answer that comes twice is read twice to the same effect; one that comes after
  // the end of the questions is an answer the key decoder drops.
  std::string answers;
  TerminalAnswers parsed;
  if (writeAll(questions)) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMilliseconds);
    auto askAgain = Clock::now() + kTmuxAskAgain;
    while (!parsed.complete) {
      const auto now = Clock::now();
      if (now >= deadline) break;
      if (graphics.tmux && now >= askAgain) {
        if (!writeAll(questions)) break;
        askAgain = now + kTmuxAskAgain;
      }
      const auto until = graphics.tmux ? std::min(deadline, askAgain) : deadline;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
      pollfd p{kInput, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::max<long long>(left, 1))) <= 0) continue;
      char bytes[256];
      const ssize_t count = read(kInput, bytes, sizeof bytes);
      if (count <= 0) {
        if (count < 0 && errno == EINTR) continue;
        break;
      }
      answers.append(bytes, static_cast<std::size_t>(count));
      parsed = parseTerminalAnswers(answers);
    }
  }
  tcsetattr(kInput, TCSANOW, &found);
  forgetTerminalModes();

  graphics.pictures = parsed.kittyGraphics ? TerminalPictures::kitty
                      : parsed.sixel       ? TerminalPictures::sixel
                                           : TerminalPictures::none;
  winsize size{};
  if (ioctl(kOutput, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    graphics.pixelWidth = size.ws_xpixel;
    graphics.pixelHeight = size.ws_ypixel;
    if (size.ws_row > 0) graphics.cellHeight = size.ws_ypixel / size.ws_row;
  } else {
    graphics.pixelWidth = parsed.pixelWidth;
    graphics.pixelHeight = parsed.pixelHeight;
  }
  if (parsed.cellHeight > 0) graphics.cellHeight = parsed.cellHeight;
  graphics.sixelMaxWidth = parsed.sixelMaxWidth;
  graphics.sixelMaxHeight = parsed.sixelMaxHeight;
  return graphics;
}

int terminalPictureScale(const TerminalGraphics& graphics) {
  if (graphics.pixelWidth <= 0 || graphics.pixelHeight <= 0) return 1;
  const int reserved = graphics.pictures == TerminalPictures::kitty ? 0 : std::max(graphics.cellHeight, 0);
  int across = graphics.pixelWidth / pictureWidth(1);
  int down = (graphics.pixelHeight - reserved) / pictureHeight(1);
  if (graphics.pictures != TerminalPictures::kitty) {
    const bool said = graphics.sixelMaxWidth > 0 && graphics.sixelMaxHeight > 0;
    across = std::min(across, (said ? graphics.sixelMaxWidth : kAssumedSixelMax) / pictureWidth(1));
    down = std::min(down, (said ? graphics.sixelMaxHeight : kAssumedSixelMax) / pictureHeight(1));
  }
  return std::max(1, std::min(across, down));
}

std::unique_ptr<PlotDriver> makeTerminalGraphicsDriver(const TerminalGraphics& graphics, Phosphor phosphor) {
  return std::make_unique<TerminalGraphicsDriver>(graphics, phosphor);
}

}  // namespace lobeview
