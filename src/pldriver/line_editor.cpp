// The prompts' line editor. libedit is opened at run time, and only when a prompt is read on a terminal: piped
// input, headless runs and reports never load it, and a machine without it still gets plain prompts. The viewer
// has already written the prompt when it asks for the answer, so the console hands that text over, the line is
// erased and libedit writes it again as its own prompt: it then knows where the answer starts and can redraw the
// line when the cursor moves or a completion is listed.
#include "pldriver/line_editor.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <histedit.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "base/terminal_text.h"
#include "pldriver/signals.h"
#include "pldriver/terminal_keys.h"

namespace lobeview {

namespace {

// The libedit calls the editor makes, looked up once.
struct EditLibrary {
  decltype(&::el_init) init = nullptr;
  decltype(&::el_end) end = nullptr;
  decltype(&::el_set) set = nullptr;
  decltype(&::el_get) get = nullptr;
  decltype(&::el_gets) gets = nullptr;
  decltype(&::el_line) line = nullptr;
  decltype(&::el_insertstr) insertString = nullptr;
  decltype(&::el_source) source = nullptr;
  decltype(&::history_init) historyInit = nullptr;
  decltype(&::history_end) historyEnd = nullptr;
  decltype(&::history) history = nullptr;
};

const EditLibrary* loadEditLibrary() {
  static const EditLibrary* loaded = []() -> const EditLibrary* {
    void* library = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static EditLibrary edit;
    bool complete = true;
    auto lookUp = [&](auto& pointer, const char* name) {
      pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
      complete = complete && pointer != nullptr;
    };
    lookUp(edit.init, "el_init");
    lookUp(edit.end, "el_end");
    lookUp(edit.set, "el_set");
    lookUp(edit.get, "el_get");
    lookUp(edit.gets, "el_gets");
    lookUp(edit.line, "el_line");
    lookUp(edit.insertString, "el_insertstr");
    lookUp(edit.source, "el_source");
    lookUp(edit.historyInit, "history_init");
    lookUp(edit.historyEnd, "history_end");
    lookUp(edit.history, "history");
    if (!complete) {
      dlclose(library);
      return nullptr;
    }
    return &edit;
  }();
  return loaded;
}

// The user's settings, $EDITRC or ~/.editrc, as libedit reads them, but only from a regular file of at most 64 KiB:
// an endless one (EDITRC=/dev/zero, a FIFO) would keep the prompt from ever appearing. The file is opened once,
// without waiting for a FIFO's writer, and libedit reads what was checked, through its descriptor.
void sourceEditrc(const EditLibrary& edit, EditLine* editLine) {
  constexpr off_t kLargestEditrc = 64 * 1024;
  std::string path;
  if (const char* named = std::getenv("EDITRC"); named != nullptr && *named != '\0') {
    path = named;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    path = std::string(home) + "/.editrc";
  } else {
    return;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargestEditrc)
    edit.source(editLine, ("/proc/self/fd/" + std::to_string(fd)).c_str());
  close(fd);
}

// The prompt's text: libedit asks for it through the client data at every redraw. Escape sequences (a bright
// prompt) are set off by kInvisible so that libedit does not count them as columns.
constexpr char kInvisible = '\1';

class EditLineEditor : public LineEditor {
 public:
  EditLineEditor(const EditLibrary& edit, EditLine* editLine, History* history)
      : edit_(edit), editLine_(editLine), history_(history) {}
  ~EditLineEditor() override {
    edit_.end(editLine_);
    edit_.historyEnd(history_);
  }

  std::optional<std::string> readLine(std::string_view prompt) override {
    prompt_ = markEscapes(prompt);
    // The editor puts the terminal in raw mode for the line and means to give it back itself on a signal, but a
    // signal at the prompt has been seen to leave raw mode behind (about one run in thirty under load); the modes
    // noted here are put back by the run's own signal handler in any case.
    termios found{};
    const bool noted = tcgetattr(fd_, &found) == 0;
    if (noted) noteTerminalModes(fd_, found, "");
    int count = 0;
    const char* got = edit_.gets(editLine_, &count);
    if (noted) forgetTerminalModes();
    if (got == nullptr || count <= 0) return std::nullopt;
    std::string line(got, static_cast<std::size_t>(count));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty()) {
      HistEvent event;
      edit_.history(history_, &event, H_ENTER, line.c_str());
    }
    return line;
  }

  static char* promptOf(EditLine* editLine) {
    void* data = nullptr;
    loadEditLibrary()->get(editLine, EL_CLIENTDATA, &data);
    return static_cast<EditLineEditor*>(data)->prompt_.data();
  }

  static unsigned char completeAtCursor(EditLine* editLine, int) {
    const EditLibrary& edit = *loadEditLibrary();
    const LineInfo* info = edit.line(editLine);
    const std::string typed(info->buffer, static_cast<std::size_t>(info->cursor - info->buffer));
    void* data = nullptr;
    edit.get(editLine, EL_CLIENTDATA, &data);
    auto* editor = static_cast<EditLineEditor*>(data);
    if (!editor->complete_) return CC_REFRESH_BEEP;
    const FileCompletion completion = editor->complete_(typed);
    if (!completion.insert.empty()) edit.insertString(editLine, completion.insert.c_str());
    if (completion.candidates.empty()) return completion.insert.empty() ? CC_REFRESH_BEEP : CC_REFRESH;
    editor->listCandidates(completion.candidates);
    return CC_REDISPLAY;
  }

  // libedit's reader of characters: the terminal's bytes, the terminal's answers left out (a late answer to the
  // questions about pictures would else be typed into the line, "62;4c"), UTF-8 decoded.
  static int readCharacter(EditLine* editLine, wchar_t* c) {
    void* data = nullptr;
    loadEditLibrary()->get(editLine, EL_CLIENTDATA, &data);
    return static_cast<EditLineEditor*>(data)->nextCharacter(c);
  }

  void setOutput(std::FILE* out) { out_ = out; }
  void setInput(std::FILE* in) { fd_ = fileno(in); }
  void setCompleter(FileCompleter complete) { complete_ = std::move(complete); }

 private:
  // One byte from the terminal, waiting up to waitMilliseconds (-1: as long as it takes); false when none came.
  // 0 in ended at the end of the input, -1 on an error.
  bool readByte(char& byte, int waitMilliseconds, int& ended) {
    for (;;) {
      if (waitMilliseconds >= 0) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, waitMilliseconds) <= 0) return false;
      }
      const ssize_t n = read(fd_, &byte, 1);
      if (n == 1) return true;
      if (n < 0 && errno == EINTR) continue;
      ended = n == 0 ? 0 : -1;
      return false;
    }
  }

  int nextCharacter(wchar_t* c) {
    constexpr int kRestOfASequence = 50;  // a terminal sends an answer in one write
    for (;;) {
      if (!bytes_.empty()) {
        wchar_t wide = 0;
        std::mbstate_t state{};
        const std::size_t n = std::mbrtowc(&wide, bytes_.data(), bytes_.size(), &state);
        if (n != static_cast<std::size_t>(-2)) {
          if (n == static_cast<std::size_t>(-1)) {
            bytes_.erase(0, 1);  // not UTF-8: passed over
            continue;
          }
          bytes_.erase(0, std::max<std::size_t>(n, 1));
          *c = wide;
          return 1;
        }
      }
      char byte = 0;
      int ended = 1;
      if (!readByte(byte, bytes_.empty() ? -1 : kRestOfASequence, ended)) {
        if (ended != 1) return ended;
        bytes_.erase(0, 1);  // a character cut off
        continue;
      }
      if (byte != '\x1b' || !bytes_.empty()) {
        bytes_ += byte;
        continue;
      }
      std::string sequence(1, byte);
      std::size_t answer = kUnfinishedAnswer;
      while ((answer = terminalAnswerLength(sequence)) == kUnfinishedAnswer && readByte(byte, kRestOfASequence, ended))
        sequence += byte;
      if (answer == kUnfinishedAnswer || answer == 0) bytes_ += sequence;  // a key's sequence, for libedit
    }
  }

  static std::string markEscapes(std::string_view prompt) {
    std::string marked;
    for (std::size_t i = 0; i < prompt.size(); ++i) {
      if (prompt[i] != '\x1b') {
        marked += prompt[i];
        continue;
      }
      // ESC [ parameters final-letter
      std::size_t end = i + 1;
      if (end < prompt.size() && prompt[end] == '[') {
        ++end;
        while (end < prompt.size() && !(prompt[end] >= '@' && prompt[end] <= '~')) ++end;
      }
      end = std::min(end + 1, prompt.size());
      marked += kInvisible;
      marked.append(prompt.substr(i, end - i));
      marked += kInvisible;
      i = end - 1;
    }
    return marked;
  }

  // The names that fit, below the line, as many to a row as fit 80 columns; libedit then redraws prompt and line.
  // A name's control characters are written as all other output writes them (\x1b), so that a name holding an
  // escape sequence or a line end neither commands the terminal nor breaks the listing.
  void listCandidates(const std::vector<std::string>& rawNames) {
    std::vector<std::string> names;
    for (const std::string& name : rawNames) names.push_back(terminalText(name));
    std::size_t width = 0;
    for (const std::string& name : names) width = std::max(width, name.size());
    width += 2;
    const std::size_t perRow = std::max<std::size_t>(1, 80 / width);
    std::fputc('\n', out_);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool rowEnd = (i + 1) % perRow == 0 || i + 1 == names.size();
      if (rowEnd) {
        std::fprintf(out_, "%s\n", names[i].c_str());
      } else {
        std::fprintf(out_, "%-*s", static_cast<int>(width), names[i].c_str());
      }
    }
    std::fflush(out_);
  }

  const EditLibrary& edit_;
  EditLine* editLine_;
  History* history_;
  std::FILE* out_ = stdout;
  int fd_ = STDIN_FILENO;
  std::string prompt_;
  std::string bytes_;  // read from the terminal, not yet handed to libedit
  FileCompleter complete_;
};

}  // namespace

std::unique_ptr<LineEditor> openLineEditor(std::FILE* in, std::FILE* out, FileCompleter complete) {
  const EditLibrary* edit = loadEditLibrary();
  if (!edit) return nullptr;
  // libedit reads multibyte characters by the locale's rules; the terminal speaks UTF-8, as the console writes.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  EditLine* editLine = edit->init("lobeview", in, out, stderr);
  if (!editLine) return nullptr;
  History* history = edit->historyInit();
  if (!history) {
    edit->end(editLine);
    return nullptr;
  }
  HistEvent event;
  edit->history(history, &event, H_SETSIZE, 100);
  edit->history(history, &event, H_SETUNIQUE, 1);
  auto editor = std::make_unique<EditLineEditor>(*edit, editLine, history);
  editor->setOutput(out);
  editor->setInput(in);
  editor->setCompleter(std::move(complete));
  edit->set(editLine, EL_CLIENTDATA, static_cast<void*>(editor.get()));
  edit->set(editLine, EL_EDITOR, "emacs");
  edit->set(editLine, EL_GETCFN, &EditLineEditor::readCharacter);
  // Ctrl-C and the other signals that end the run find the terminal as it was, not in the editor's raw mode.
  edit->set(editLine, EL_SIGNAL, 1);
  edit->set(editLine, EL_PROMPT_ESC, &EditLineEditor::promptOf, kInvisible);
  edit->set(editLine, EL_HIST, edit->history, history);
  edit->set(editLine, EL_ADDFN, "lobeview-complete", "complete a file name", &EditLineEditor::completeAtCursor);
  edit->set(editLine, EL_BIND, "^I", "lobeview-complete", static_cast<const char*>(nullptr));
  sourceEditrc(*edit, editLine);
  return editor;
}

}  // namespace lobeview
