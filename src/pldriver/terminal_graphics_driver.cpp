// The terminal plot driver. While the graphics mode is in force the terminal is in raw mode (no echo, no line
// buffering, no flow control, Ctrl-Z and Ctrl-\ off; Ctrl-C still ends the run), on its alternate screen with the
// cursor hidden, and the shown page is drawn at the top left whenever the display surface presents it, which it does
// only when the page changed. Leaving the graphics mode takes the picture away, shows the cursor, goes back to the
// main screen with its text as it was, and puts the terminal's modes back; signals, an abort and exit do the same
// through signals.cpp, which is told what to undo the moment there is something to undo. A stop gives the terminal
// back too, and the run continued takes it again and draws the page.
//
// What is sent is only what the terminal does not show already: a page is sent once no key waits to be read (keys
// that come together are drawn once), an unchanged page not at all, and only what changed: with sixel the text rows
// that changed, with kitty the picture rows that changed, written into the image shown.
// What a terminal says of its size is believed only up to an 8K screen, and an Esc typed while a picture goes out
// is heard at once.
//
// When the terminal changes its size (SIGWINCH), the page is drawn again at the scale that fits the new size; Ctrl-L
// draws it again as it is.
//
// The keys the terminal sends are decoded by TerminalKeyDecoder; a lone Esc is told from the start of a sequence by
// waiting kEscapeWaitMilliseconds for the rest, which a terminal sends in one write.
#include "pldriver/terminal_graphics_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/terminal_text.h"
#include "display/key_codes.h"
#include "pldriver/signals.h"
#include "pldriver/stdio_stream.h"
#include "pldriver/terminal_keys.h"
#include "pldriver/terminal_picture.h"
#include "pldriver/terminal_text_plot.h"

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
// The status question (DSR 5), which every terminal since the VT100 answers (CSI 0 n) after all it answered before.
constexpr std::string_view kStatusQuestion = "\x1b[5n";
// How long the end of the run waits for that answer: a terminal that answered the questions about pictures answers
// it in a moment; one that did not may never.
constexpr auto kStatusWaitAnswered = std::chrono::milliseconds(2000);
constexpr auto kStatusWaitUnanswered = std::chrono::milliseconds(500);

// Whether the questions about pictures were asked on this terminal, and whether their last answer came.
struct AskedTerminal {
  bool asked = false;
  bool answered = false;
};
AskedTerminal gAsked;
constexpr std::string_view kDeviceAttributes = "\x1b[c";
// The alternate screen, the cursor hidden, the screen cleared.
constexpr std::string_view kTakeScreen = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
// What a terminal says of its size is believed up to these: a text area wider or taller than an 8K screen, or a
// cell beyond 512 pixels, is no terminal's (a hostile one says INT_MAX, for an encode of gigabytes).
constexpr int kLargestTextAreaPixels = 8192;
constexpr int kLargestCellPixels = 512;
// A write to the terminal that makes no progress for this long is given up: the terminal no longer reads.
constexpr int kStalledWriteMilliseconds = 5000;

int believable(int pixels, int largest) { return std::clamp(pixels, 0, largest); }

// Writes all of it, waiting while the terminal is slow to take it, a piece at a time after the terminal says it
// takes more, so that no write blocks for long. When stopWhen is given, it is asked whenever the terminal is slow
// and input is waiting (it reads that input), and the write ends unfinished when it says so. False when the terminal
// is gone, has taken nothing for kStalledWriteMilliseconds, or the write was stopped.
bool writeAllUnless(std::string_view bytes, const std::function<bool()>& stopWhen) {
  constexpr std::size_t kPiece = 1024;
  auto stalledSince = Clock::now();
  while (!bytes.empty()) {
    pollfd p[2] = {{kOutput, POLLOUT, 0}, {kInput, POLLIN, 0}};
    const int ready = poll(p, stopWhen ? 2 : 1, 100);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && stopWhen && (p[1].revents & POLLIN) && stopWhen()) return false;
    if (ready <= 0 || !(p[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
      if (Clock::now() - stalledSince > std::chrono::milliseconds(kStalledWriteMilliseconds)) return false;
      continue;
    }
    const ssize_t written = write(kOutput, bytes.data(), std::min(bytes.size(), kPiece));
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      stalledSince = Clock::now();
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

bool writeAll(std::string_view bytes) { return writeAllUnless(bytes, nullptr); }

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

// Whether the tmux the viewer runs in passes pictures on to its terminal (allow-passthrough on or all), as tmux
// itself says; true when it cannot be asked. tmux is started directly, with nothing on its input, and given two
// seconds.
bool tmuxPassesPictures() {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return true;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("tmux"), const_cast<char*>("show-options"), const_cast<char*>("-Apv"),
                  const_cast<char*>("allow-passthrough"), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string said;
  if (spawned == 0) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{out[0], POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char bytes[64];
      const ssize_t n = read(out[0], bytes, sizeof bytes);
      if (n <= 0) break;
      said.append(bytes, static_cast<std::size_t>(n));
    }
    if (waitpid(pid, nullptr, WNOHANG) != pid) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  close(out[0]);
  return !said.starts_with("off");
}

// The text area's size in pixels as the kernel has it, or, where the terminal does not tell the kernel (ws_xpixel
// 0, as over some SSH links and in tmux), the cells times a cell's size as the terminal said it. False when
// neither is known.
bool measureTextArea(TerminalGraphics& graphics) {
  winsize size{};
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0) return false;
  graphics.rows = size.ws_row;
  graphics.columns = size.ws_col;
  if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    graphics.pixelWidth = believable(size.ws_xpixel, kLargestTextAreaPixels);
    graphics.pixelHeight = believable(size.ws_ypixel, kLargestTextAreaPixels);
    if (size.ws_row > 0) graphics.cellHeight = believable(size.ws_ypixel / size.ws_row, kLargestCellPixels);
    if (size.ws_col > 0) graphics.cellWidth = believable(size.ws_xpixel / size.ws_col, kLargestCellPixels);
    return true;
  }
  if (size.ws_col > 0 && size.ws_row > 0 && graphics.cellWidth > 0 && graphics.cellHeight > 0) {
    graphics.pixelWidth =
        believable(size.ws_col * std::min(graphics.cellWidth, kLargestCellPixels), kLargestTextAreaPixels);
    graphics.pixelHeight =
        believable(size.ws_row * std::min(graphics.cellHeight, kLargestCellPixels), kLargestTextAreaPixels);
    return true;
  }
  return false;
}

std::string forTerminal(const TerminalGraphics& graphics, std::string_view sequence) {
  return graphics.tmux ? wrapForTmux(sequence) : std::string(sequence);
}

class TerminalGraphicsDriver : public PlotDriver {
 public:
  TerminalGraphicsDriver(const TerminalGraphics& graphics, Phosphor phosphor)
      : graphics_(graphics), phosphor_(phosphor) {
    fitPicture();
    restore_ = "\x1b\\";  // ends a picture cut off in the middle by a signal
    if (graphics_.pictures == TerminalPictures::kitty) restore_ += forTerminal(graphics_, "\x1b_Ga=d,d=A,q=2\x1b\\");
    restore_ += "\x1b[H\x1b[2J\x1b[?25h\x1b[?1049l";
  }
  ~TerminalGraphicsDriver() override { close(); }

  bool open(std::string_view) override {
    if (open_) return true;
    flushStandardOutput();
    if (tcgetattr(kInput, &found_) != 0) return false;
    const termios raw = rawModes(found_);
    noteTerminalModes(kInput, found_, restore_);
    if (tcsetattr(kInput, TCSANOW, &raw) != 0) {
      forgetTerminalModes();
      return false;
    }
    noteTerminalTakeBack(raw, kTakeScreen);
    open_ = true;
    shownImage_ = 0;
    shown_.reset();
    sent_.reset();
    pending_ = false;
    gResized = 0;
    struct sigaction resize {};
    resize.sa_handler = noteResize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &previousResize_);
    writeAll(kTakeScreen);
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

  // The page is sent when no key waits to be read: keys that come together (a paste, a held key) change the page
  // many times and the terminal is shown the last of them once.
  void present(const PageBytes& page) override {
    if (!open_) return;
    shown_ = page;
    pending_ = true;
    if (!inputWaiting()) sendPicture();
  }

  DriverKey pollKey() override {
    if (terminalTakenBack()) redraw();  // continued after a stop: the shell had the screen
    if (gResized) redrawAtNewSize();
    readWaiting();
    flushHeldEscape();
    while (decoder_.hasKey()) {
      std::string key = decoder_.takeKey();
      if (key != kRedraw) {
        if (!note_.empty()) showNote("");  // seen
        return {KeyStatus::key, std::move(key)};
      }
      redraw();
    }
    if (pending_) sendPicture();
    if (hungUp_) return {KeyStatus::quit, {}};
    return {};
  }

  void waitForInput(int maxMilliseconds) override {
    if (pending_) sendPicture();
    if (!open_ || decoder_.hasKey() || hungUp_ || gResized) return;
    int wait = maxMilliseconds < 0 ? -1 : maxMilliseconds;  // -1: poll waits as long as it takes
    if (decoder_.holdingBack()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          heldSince_ + std::chrono::milliseconds(kEscapeWaitMilliseconds) - Clock::now());
      wait = std::clamp(static_cast<int>(left.count()), 0, wait < 0 ? kEscapeWaitMilliseconds : wait);
    }
    // A descriptor of -1 is passed over by poll; the wake descriptor is for this wait only.
    pollfd p[3] = {{kInput, POLLIN, 0}, {std::exchange(wakeFd_, -1), POLLIN, 0}, {continuedDescriptor(), POLLIN, 0}};
    poll(p, 3, wait);
  }

  void setWakeDescriptor(int fd) override { wakeFd_ = fd; }

  // The note goes on the terminal's last row, which the picture leaves free (the text plot's own note, tmux's
  // setting, gives way to it for as long as it stands).
  void showNote(std::string_view note) override {
    if (note.empty() && note_.empty()) return;
    note_ = terminalText(std::string(note));
    if (!open_) return;
    if (graphics_.pictures == TerminalPictures::text) {
      sent_.reset();
      pending_ = true;
      sendPicture();
      return;
    }
    writeAll(noteRow());
  }

 private:
  int wakeFd_ = -1;  // a watched file changed (setWakeDescriptor)

  // The picture's size for the text area, and its whole scale (0 when it has none).
  void fitPicture() {
    size_ = terminalPictureSize(graphics_);
    const int scale = wholePictureScale(size_.width, size_.height);
    scale_ = scale >= 1 && size_ == PictureSize{pictureWidth(scale), pictureHeight(scale)} ? scale : 0;
  }

  // The last row: the note, cut to the row (one column left free, so that the terminal never wraps to a new row).
  std::string noteRow() const {
    const int columns = std::max(graphics_.columns, 2) - 1;
    std::string cut;
    int shown = 0;
    for (const char c : note_) {
      const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a UTF-8 continuation byte
      if (starts && shown == columns) break;
      shown += starts;
      cut += c;
    }
    return "\x1b[" + std::to_string(std::max(graphics_.rows, 1)) + ";1H\x1b[2K" + cut;
  }

  // The page in text characters at the top left, the note (if any) on the last row.
  std::string textPlot(const PageBytes& page) const {
    const std::string tmuxNote = textPlotNote(graphics_);
    const std::string note = note_.empty() ? tmuxNote : note_;
    const int rows = std::max(graphics_.rows, 2) - (tmuxNote.empty() ? 0 : 1);
    const int columns = std::max(graphics_.columns, 1);
    const std::vector<std::string> lines =
        textPlotLines(page, textPlotCells(columns, rows, graphics_.cellWidth, graphics_.cellHeight));
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i > 0 ? "\r\n" : "") + lines[i];
    if (!note_.empty())
      out += noteRow();
    else if (!note.empty())
      out += "\x1b[" + std::to_string(rows + 1) + ";1H\x1b[2K" + note.substr(0, std::size_t(columns));
    return out;
  }

  // The terminal changed its size: the picture is drawn again, at the scale that fits now, on a cleared screen (a
  // terminal may move or cut a picture as it reflows its text).
  void redrawAtNewSize() {
    gResized = 0;
    if (measureTextArea(graphics_)) fitPicture();
    redraw();
  }

  // The page shown is drawn again on a cleared screen: after a resize, or on Ctrl-L when something (tmux redrawing
  // its pane, a message written to the terminal) took the picture away.
  void redraw() {
    if (!shown_) return;
    std::string clear = "\x1b[H\x1b[2J";
    if (graphics_.pictures == TerminalPictures::kitty) clear += forTerminal(graphics_, "\x1b_Ga=d,d=A,q=2\x1b\\");
    shownImage_ = 0;
    sent_.reset();
    writeAll(clear);
    pending_ = true;
    sendPicture();
  }

  bool inputWaiting() {
    if (decoder_.hasKey()) return true;
    pollfd p{kInput, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }

  void flushHeldEscape() {
    if (decoder_.holdingBack() && Clock::now() - heldSince_ >= std::chrono::milliseconds(kEscapeWaitMilliseconds))
      decoder_.flush();
  }

  // The picture rows that show page rows which differ between the two pages, as [first, end); empty when none do.
  std::pair<int, int> changedPictureRows(const PageBytes& before, const PageBytes& after) const {
    int first = -1, last = -1;
    for (int y = 0; y < pictureHeight(scale_); ++y) {
      const std::size_t at = pixel_mapping::rowOffset(static_cast<unsigned>(pageRowOfPictureRow(y, scale_)));
      if (!std::equal(before.begin() + at, before.begin() + at + pixel_mapping::kRowBytes, after.begin() + at)) {
        if (first < 0) first = y;
        last = y;
      }
    }
    return {first < 0 ? 0 : first, last + 1};
  }

  // Sends the page last presented: nothing when the terminal shows it already; with sixel, where the terminal's cell
  // height is known and the picture reaches the terminal directly, only the band of text rows that changed (the
  // "Help F1" hint is a few cells); else the whole picture. An Esc typed while a picture goes out ends the picture
  // there (the terminal's next picture, or the restore, ends the cut sequence), so that the viewer hears it at once.
  void sendPicture() {
    pending_ = false;
    if (!shown_ || (sent_ && *sent_ == *shown_)) return;
    const PageBytes& page = *shown_;
    std::string bytes;
    if (graphics_.pictures == TerminalPictures::text) {
      bytes = "\x1b[H" + textPlot(page);
    } else if (graphics_.pictures == TerminalPictures::kitty) {
      // Only the picture rows that changed, written into the image shown, where they fit in one command.
      std::string band;
      if (sent_ && shownImage_ != 0 && scale_ != 0) {
        const auto [first, end] = changedPictureRows(*sent_, page);
        if (end == 0) {  // only bytes the page never shows differ
          sent_ = page;
          return;
        }
        band = encodeKittyPictureRows(page, scale_, phosphor_, shownImage_, first, end);
      }
      if (!band.empty()) {
        bytes = kittyForTerminal(band);
      } else {
        // The new picture goes over the old one before the old one is deleted, so nothing blinks.
        const int image = shownImage_ == 1 ? 2 : 1;
        bytes = "\x1b[H" + kittyForTerminal(encodeKittyPicture(page, size_, phosphor_, image));
        if (shownImage_ != 0) bytes += forTerminal(graphics_, kittyDeleteImage(shownImage_));
        shownImage_ = image;
      }
    } else if (scale_ == 0) {  // an area-averaged picture is sent whole
      bytes = "\x1b[H" + forTerminal(graphics_, encodeSixelPicture(page, size_, phosphor_));
    } else {
      int first = 0, end = pictureHeight(scale_);
      const int cell = graphics_.cellHeight;
      if (sent_ && !graphics_.tmux && cell > 0) {
        const auto [changedFirst, changedEnd] = changedPictureRows(*sent_, page);
        if (changedEnd == 0) {  // only bytes the page never shows differ
          sent_ = page;
          return;
        }
        first = changedFirst / cell * cell;  // a sixel image starts at the top of a text row
        end = changedEnd;
      }
      bytes = "\x1b[" + std::to_string(first / std::max(cell, 1) + 1) + "H";
      bytes += forTerminal(graphics_, encodeSixelPictureRows(page, scale_, phosphor_, first, end));
    }
    if (!note_.empty() && graphics_.pictures != TerminalPictures::text) bytes += noteRow();
    sent_ = page;
    const bool written = writeAllUnless(bytes, [this] {
      readWaiting();
      flushHeldEscape();
      return decoder_.holdsKey(keys::kEscKey);
    });
    if (!written) {
      sent_.reset();  // cut off: the whole picture goes next time
      shownImage_ = 0;
      if (!decoder_.holdsKey(keys::kEscKey)) hungUp_ = true;
    }
  }

  // kitty's commands as they reach the terminal: inside tmux each chunk wrapped for its passthrough.
  std::string kittyForTerminal(const std::string& commands) const {
    if (!graphics_.tmux) return commands;
    std::string wrapped;
    for (std::size_t at = 0; at < commands.size();) {
      const std::size_t end = commands.find("\x1b\\", at) + 2;
      wrapped += wrapForTmux(std::string_view(commands).substr(at, end - at));
      at = end;
    }
    return wrapped;
  }

  // Reads what the terminal sent, up to 64 KiB at a time (a paste that keeps coming is read again next time).
  void readWaiting() {
    if (!open_) return;
    for (std::size_t taken = 0; taken < 65536;) {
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
      taken += static_cast<std::size_t>(count);
      const bool wasHolding = decoder_.holdingBack();
      decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
      if (decoder_.holdingBack() && !wasHolding) heldSince_ = Clock::now();
    }
  }

  TerminalGraphics graphics_;
  Phosphor phosphor_;
  PictureSize size_;
  int scale_ = 0;  // size_'s whole scale; 0 when it is an area-averaged picture
  std::string restore_;
  termios found_{};
  bool open_ = false;
  bool hungUp_ = false;
  bool pending_ = false;            // shown_ is yet to be sent
  int shownImage_ = 0;              // kitty's id of the picture on the screen; 0 none
  std::optional<PageBytes> shown_;  // the page last presented
  std::optional<PageBytes> sent_;   // the page the terminal shows; none when unknown
  struct sigaction previousResize_ {};
  TerminalKeyDecoder decoder_;
  Clock::time_point heldSince_{};
  std::string note_;  // showNote's, as the terminal is to show it; empty: none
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
        answers.sixelMaxWidth = believable(n[0], kLargestTextAreaPixels);
        answers.sixelMaxHeight = believable(n[1], kLargestTextAreaPixels);
      }
    } else if (final == 'c' && parameters.starts_with('?')) {
      for (const int n : numbersOf(parameters.substr(1))) answers.sixel |= n == 4;
      answers.complete = true;
    } else if (final == 't') {
      const std::vector<int> n = numbersOf(parameters);
      if (n.size() == 3 && n[0] == 4 && n[1] > 0 && n[2] > 0) {
        answers.pixelHeight = believable(n[1], kLargestTextAreaPixels);
        answers.pixelWidth = believable(n[2], kLargestTextAreaPixels);
      } else if (n.size() == 3 && n[0] == 6 && n[1] > 0 && n[2] > 0) {
        answers.cellHeight = believable(n[1], kLargestCellPixels);
        answers.cellWidth = believable(n[2], kLargestCellPixels);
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
  // A tmux that lets nothing through would leave the questions about pictures unanswered until the wait is over:
  // they are not asked there, and tmux answers its own device attributes at once.
  const bool passthrough = !graphics.tmux || tmuxPassesPictures();
  graphics.tmuxBlocksPictures = !passthrough;
  termios found{};
  if (tcgetattr(kInput, &found) != 0) return graphics;
  flushStandardOutput();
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
      "7";
  if (passthrough) questions += forTerminal(graphics, kKittyQuestion);
  questions += kSizeQuestions;
  if (passthrough) questions += forTerminal(graphics, kSixelSizeQuestion);
  questions += passthrough ? forTerminal(graphics, kDeviceAttributes) : std::string(kDeviceAttributes);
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
    gAsked.asked = true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMilliseconds);
    auto askAgain = Clock::now() + kTmuxAskAgain;
    while (!parsed.complete) {
      const auto now = Clock::now();
      if (now >= deadline) break;
      if (graphics.tmux && passthrough && now >= askAgain) {
        if (!writeAll(questions)) break;
        askAgain = now + kTmuxAskAgain;
      }
      const auto until = graphics.tmux && passthrough ? std::min(deadline, askAgain) : deadline;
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
  gAsked.answered = parsed.complete;

  graphics.pictures = !passthrough           ? TerminalPictures::none
                      : parsed.kittyGraphics ? TerminalPictures::kitty
                      : parsed.sixel         ? TerminalPictures::sixel
                                             : TerminalPictures::none;
  graphics.cellWidth = parsed.cellWidth;
  graphics.cellHeight = parsed.cellHeight;
  if (!measureTextArea(graphics)) {
    graphics.pixelWidth = parsed.pixelWidth;
    graphics.pixelHeight = parsed.pixelHeight;
  }
  if (parsed.cellWidth > 0) graphics.cellWidth = parsed.cellWidth;
  if (parsed.cellHeight > 0) graphics.cellHeight = parsed.cellHeight;
  graphics.sixelMaxWidth = parsed.sixelMaxWidth;
  graphics.sixelMaxHeight = parsed.sixelMaxHeight;
  return graphics;
}

PictureSize terminalPictureSize(const TerminalGraphics& graphics) {
  // Each size held to what a terminal can be (a TerminalGraphics may come from anywhere).
  const PictureSize atOne{pictureWidth(1), pictureHeight(1)};
  const int pixelWidth = believable(graphics.pixelWidth, kLargestTextAreaPixels);
  const int pixelHeight = believable(graphics.pixelHeight, kLargestTextAreaPixels);
  if (pixelWidth <= 0 || pixelHeight <= 0) return atOne;
  const bool sixel = graphics.pictures != TerminalPictures::kitty;
  const int cell = believable(graphics.cellHeight, kLargestCellPixels);
  int width = pixelWidth;
  int height = pixelHeight - (sixel ? cell : 0);
  // The pixels may count the terminal's border too (xterm's do): the picture ends above the last row.
  if (sixel && graphics.rows > 1 && cell > 0) height = std::min<long long>(height, (graphics.rows - 1LL) * cell);
  if (sixel) {
    const bool said = graphics.sixelMaxWidth > 0 && graphics.sixelMaxHeight > 0;
    width = std::min(width, said ? believable(graphics.sixelMaxWidth, kLargestTextAreaPixels) : kAssumedSixelMax);
    height = std::min(height, said ? believable(graphics.sixelMaxHeight, kLargestTextAreaPixels) : kAssumedSixelMax);
  }
  return fittedPictureSize(std::max(width, 1), std::max(height, 1), true);
}

std::string textPlotNote(const TerminalGraphics& graphics) {
  if (graphics.pictures != TerminalPictures::text || !graphics.tmux) return {};
  if (!graphics.tmuxBlocksPictures) return "Pictures in tmux: the terminal outside shows none";
  return "Pictures in tmux: set -g allow-passthrough on";
}

std::unique_ptr<PlotDriver> makeTerminalGraphicsDriver(const TerminalGraphics& graphics, Phosphor phosphor) {
  return std::make_unique<TerminalGraphicsDriver>(graphics, phosphor);
}

void dropLateTerminalAnswers() {
  if (!gAsked.asked || isatty(kInput) != 1) return;
  gAsked.asked = false;
  termios found{};
  if (tcgetattr(kInput, &found) != 0) return;
  flushStandardOutput();
  const termios quiet = rawModes(found);
  noteTerminalModes(kInput, found, "");
  tcsetattr(kInput, TCSANOW, &quiet);
  // What is not an answer was typed meanwhile: it is given back to the terminal's input, as if not read.
  std::string typed;
  if (writeAll(kStatusQuestion)) {
    const auto deadline = Clock::now() + (gAsked.answered ? kStatusWaitAnswered : kStatusWaitUnanswered);
    std::string held;
    bool statusCame = false;
    while (!statusCame) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{kInput, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char bytes[256];
      const ssize_t count = read(kInput, bytes, sizeof bytes);
      if (count <= 0) {
        if (count < 0 && errno == EINTR) continue;
        break;  // the terminal is gone
      }
      held.append(bytes, static_cast<std::size_t>(count));
      std::size_t i = 0;
      while (i < held.size() && !statusCame) {
        if (held[i] != '\x1b') {
          typed += held[i++];
          continue;
        }
        std::size_t end = i + 1;
        if (end < held.size() && held[end] == '[') {
          for (++end; end < held.size() && held[end] >= '0' && held[end] <= '9';) ++end;
          if (end < held.size() && held[end] == 'n') {
            statusCame = true;  // everything the terminal had to answer has come
            i = end + 1;
            break;
          }
        }
        const std::size_t answer = terminalAnswerLength(std::string_view(held).substr(i));
        if (answer == kUnfinishedAnswer) break;
        if (answer > 0) {
          i += answer;
        } else {
          typed += held[i++];
        }
      }
      held.erase(0, i);
    }
    typed += held;  // an unfinished sequence: a key's, as far as can be told
  }
  tcsetattr(kInput, TCSANOW, &found);
  forgetTerminalModes();
  for (const char c : typed)
    if (ioctl(kInput, TIOCSTI, &c) != 0) break;  // refused where the kernel forbids it: then the keys are gone
}

}  // namespace lobeview
