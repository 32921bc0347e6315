// The text console on the terminal the viewer was started from. The viewer writes code page 437 codes; a Linux
// terminal wants UTF-8, so every code goes out as the Unicode character of its glyph (the control codes too: they
// show their glyphs, as on the old screen, and so can never reach the terminal as control characters).
#include "pldriver/terminal_console.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/code_page_437.h"
#include "pldriver/line_editor.h"
#include "pldriver/signals.h"
#include "pldriver/stdio_stream.h"
#include "pldriver/terminal_keys.h"

namespace lobeview {

namespace {

// The longest answer line kept: PATH_MAX, a CR included.
constexpr std::size_t kLongestLine = 4097;

class TerminalConsole : public TextConsole {
 public:
  explicit TerminalConsole(FileCompleter complete)
      : complete_(std::move(complete)),
        outputIsTerminal_(isatty(STDOUT_FILENO) == 1),
        inputIsTerminal_(isatty(STDIN_FILENO) == 1) {}
  // The line editor serves a person at a terminal only: what comes through a pipe is read as it always was.
  bool editing() const { return outputIsTerminal_ && inputIsTerminal_; }
  ~TerminalConsole() override { flushStandardOutput(); }

  void write(std::string_view cp437) override {
    for (const char c : cp437) {
      const std::string_view utf8 = cp437ToUtf8(static_cast<unsigned char>(c));
      if (std::fwrite(utf8.data(), 1, utf8.size(), stdout) < utf8.size()) noteStandardOutputFailure();
      if (editing()) lineSoFar_.append(utf8);
    }
    if (!cp437.empty()) atLineStart_ = false;
  }

  void lineEnd() override {
    std::fputc('\n', stdout);
    atLineStart_ = true;
    lineSoFar_.clear();
  }

  void clearScreen() override {
    // Escape sequences only for a terminal: piped output stays plain text, and the nearest it has to a cleared
    // screen with the cursor at the top left is the start of a fresh line.
    if (outputIsTerminal_) {
      std::fputs("\x1b[H\x1b[2J", stdout);
    } else if (!atLineStart_) {
      std::fputc('\n', stdout);
    }
    atLineStart_ = true;
    lineSoFar_.clear();
  }

  void setBright(bool bright) override {
    if (outputIsTerminal_) std::fputs(bright ? "\x1b[1m" : "\x1b[0m", stdout);
    if (editing()) lineSoFar_ += bright ? "\x1b[1m" : "\x1b[0m";
    noteBrightText(outputIsTerminal_ && bright);
  }

  std::optional<std::string> readLine() override {
    if (editing()) {
      if (!editorTried_) {
        editorTried_ = true;
        editor_ = openLineEditor(stdin, stdout, complete_);
      }
      if (editor_) return readEditedLine();
    }
    flushStandardOutput();  // the prompt must be on the screen before we wait for the answer
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::getc(stdin)) != EOF) {
      any = true;
      if (c == '\n') break;
      // A line longer than any path (a file piped in by mistake) is cut there; the rest of it is read and dropped,
      // so that an endless line costs no memory.
      if (line.size() < kLongestLine) line.push_back(static_cast<char>(c));
    }
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inputIsTerminal_) line = withoutTerminalAnswers(line);  // a late answer to the questions about pictures
    // A terminal echoes the Enter itself; piped input does not, so the line end is written here, and the next
    // output starts on a line of its own. A last line cut off by the end of the input is completed either way.
    if (!inputIsTerminal_ || c == EOF) std::fputc('\n', stdout);
    atLineStart_ = true;
    return line;
  }

 private:
  // The prompt on the line is erased and handed to the editor, which writes it again and the answer after it; it
  // ends the line itself on Enter, and the line is completed here when the input ends instead.
  std::optional<std::string> readEditedLine() {
    std::fputs("\r\x1b[K", stdout);
    flushStandardOutput();
    std::optional<std::string> line = editor_->readLine(lineSoFar_);
    lineSoFar_.clear();
    atLineStart_ = true;
    if (!line) {
      std::fputc('\n', stdout);
      return std::nullopt;
    }
    if (line->size() > kLongestLine) line->resize(kLongestLine);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return line;
  }

  FileCompleter complete_;
  bool outputIsTerminal_;
  bool inputIsTerminal_;
  bool atLineStart_ = true;
  std::string lineSoFar_;  // what was written since the line began, for the editor's prompt
  bool editorTried_ = false;
  std::unique_ptr<LineEditor> editor_;
};

}  // namespace

std::unique_ptr<TextConsole> makeTerminalConsole(FileCompleter complete) {
  return std::make_unique<TerminalConsole>(std::move(complete));
}

}  // namespace lobeview
