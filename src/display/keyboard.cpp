// The keyboard: keys polled without waiting for the command loop, and prompted answer lines read with a small line
// editor for the file and cutoff prompts.
//
// Keys come from the plot driver (a key script is a driver of its own, display/scripted_driver.h, over the live
// one). In the text mode an answer line comes from the text console, which edits and echoes it itself.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/portability.h"
#include "display/display_surface.h"
#include "display/key_codes.h"

namespace lobeview {

namespace {

using keys::kBackspace;
using keys::kEnter;
using keys::kEsc;
constexpr int kTextAreaLastRow = 24;  // a line end here scrolls the text area
constexpr std::uint8_t kCursorMark = '_';
constexpr std::uint8_t kEmptyCell = 0;  // code 0 has an empty glyph: writing it darkens the cell and clears its code

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// ---- answer parsing ----

bool parseNumberAnswer(std::string_view line, float& number) {
  // Blanks anywhere in the number are ignored, so they are dropped first; what is left must be one number.
  std::string text;
  for (const char c : line)
    if (!isBlank(c)) text += c;
  if (text.empty()) {
    number = 0.0f;
    return true;
  }
  std::size_t p = 0;
  bool negative = false;
  if (text[p] == '+' || text[p] == '-') negative = text[p++] == '-';
  std::size_t mantissaDigits = 0;
  while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++mantissaDigits;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;  // "-", ".", "abc"
  std::size_t end = p;                    // the part that from_chars reads
  if (p < text.size() && std::strchr("EeDd", text[p]) != nullptr) {
    // "D" marks a double-precision exponent in old BASIC answers; the value is a single either way.
    text[p] = 'e';
    ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    const std::size_t exponentStart = p;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
    // An exponent marker without digits ("1E") stands for an exponent of 0.
    end = p > exponentStart ? p : end;
  }
  if (p != text.size()) return false;  // letters, a comma or a second number after it

  const std::string digits = text.substr(0, end);
  float value = 0.0f;
  const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
  const auto [ptr, ec] = realFromChars(first, digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large for a single is refused; too small merely comes out as zero.
    const long double wide = std::strtold(digits.c_str(), nullptr);
    if (std::fabs(wide) > 1.0L) return false;
    value = negative ? -0.0f : 0.0f;
  } else if (ec != std::errc() || ptr != digits.data() + digits.size()) {
    return false;
  }
  if (!std::isfinite(value)) return false;
  number = value;
  return true;
}

bool parseTextAnswer(std::string_view line, std::string& text) {
  std::size_t p = 0;
  while (p < line.size() && isBlank(line[p])) ++p;
  if (p < line.size() && line[p] == '"') {
    // Quoted text may hold commas; it runs to the next quote, or to the end of the line without one.
    const std::size_t close = line.find('"', p + 1);
    if (close == std::string_view::npos) {
      text = std::string(line.substr(p + 1));
      return true;
    }
    for (std::size_t q = close + 1; q < line.size(); ++q)
      if (!isBlank(line[q])) return false;
    text = std::string(line.substr(p + 1, close - p - 1));
    return true;
  }
  std::string_view rest = line.substr(p);
  if (rest.find(',') != std::string_view::npos) return false;
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  text = std::string(rest);
  return true;
}

// ---- keys ----

void DisplaySurface::attachDriver(PlotDriver* driver) { driver_ = driver; }

void DisplaySurface::writeFinalOutputs() {
  if (leavingAnnounced_ || driver_ == nullptr) return;
  leavingAnnounced_ = true;
  driver_->leavingGraphicsMode();
}

DriverKey DisplaySurface::pollDriverKey() {
  if (!graphicsMode_) return {};  // text-mode input comes line by line from the console
  present();
  if (driver_ == nullptr) return {KeyStatus::quit, {}};
  return driver_->pollKey();
}

std::string DisplaySurface::pollKey() {
  DriverKey key = pollDriverKey();
  if (key.status == KeyStatus::quit) throw InputClosed{0};
  if (key.status == KeyStatus::key) return std::move(key.key);
  return {};
}

// The driver returns as soon as a key, a close or an expose arrives, or a watched file changes, and nothing else can
// give an idle viewer work (a key script is read before the driver is asked; the signals end the process from their
// handler), so the wait has no bound unless a change is settling: an idle viewer does not wake up at all.
void DisplaySurface::waitForInput() {
  present();
  if (graphicsMode_ && driver_ != nullptr) driver_->waitForInput(PlotDriver::kNoTimeLimit);
}

void DisplaySurface::waitForInputAtMost(int maxMilliseconds) {
  present();
  if (graphicsMode_ && driver_ != nullptr) driver_->waitForInput(maxMilliseconds);
}

// ---- prompted answers ----

Answer DisplaySurface::readLine(std::string_view prompt, bool questionMark, AnswerKind kind, bool escapable) {
  for (;;) {
    std::string shown(prompt);
    if (questionMark) shown += "? ";
    printText(shown, false);
    const std::optional<std::string> read =
        readAnswerLine(escapable, shown);  // ends with the line end after the answer
    Answer answer;
    if (!read) {
      answer.escaped = true;
      return answer;
    }
    const std::string& line = *read;
    const bool parsed =
        kind == AnswerKind::number ? parseNumberAnswer(line, answer.number) : parseTextAnswer(line, answer.text);
    if (parsed) return answer;
    // The message stands on the row right after the refused answer; the prompt follows on the next.
    printText("Redo from start", true);
  }
}

// Reads one answer line and makes the line end after it. Graphics mode: typed on the active page (editAnswerLine).
std::optional<std::string> DisplaySurface::readAnswerLine(bool escapable, std::string_view prompt) {
  if (!graphicsMode_) {
    std::optional<std::string> line = console_.readLine();
    if (!line) throw InputClosed{1};
    // The console has completed the line on the screen; only the cursor has to follow it.
    TextCursor& at = grid_.cursor();
    at.row = at.row >= kTextAreaLastRow ? kTextAreaLastRow : at.row + 1;
    at.column = 1;
    return std::move(*line);
  }
  // The driver knows while the answer is read, however the reading ends.
  struct Reading {
    PlotDriver* driver;
    explicit Reading(PlotDriver* d) : driver(d) {
      if (driver != nullptr) driver->readingAnswer(true);
    }
    ~Reading() {
      if (driver != nullptr) driver->readingAnswer(false);
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
  } reading(driver_);
  return editAnswerLine(
      grid_,
      [this] {
        for (;;) {
          std::string key = pollKey();
          if (!key.empty()) return key;
          waitForInput();
        }
      },
      escapable, prompt, fileCompleter_ ? &fileCompleter_ : nullptr);
}

#if !defined(__EMSCRIPTEN__)  // the web page completes in its own text field
namespace {

// The names Tab found, below the answer, as many to a row as fit in 80 columns, each row ending in a line end.
void listCandidates(TextGrid& grid, const std::vector<std::string>& names) {
  std::size_t width = 0;
  for (const std::string& name : names) width = std::max(width, name.size());
  width += 2;
  const std::size_t perRow = std::max<std::size_t>(1, kTextColumns / width);
  std::string row;
  for (std::size_t i = 0; i < names.size(); ++i) {
    row += names[i];
    if ((i + 1) % perRow == 0 || i + 1 == names.size()) {
      grid.printText(row, true);
      row.clear();
    } else {
      row.append(width - names[i].size(), ' ');
    }
  }
}

}  // namespace
#endif

// Typed at the grid's cursor with a "_" mark in the cell where the next character goes; Backspace takes back the
// last character, Enter ends the line, other control keys and keys without a character code are ignored, and typing
// beyond kLongestAnswer characters is refused. escapable: Esc takes the mark away and gives nothing (what was typed
// stays, no line end is made: the prompt's page is composed again or not shown). Tab, where complete is given, adds
// what every name that fits shares; when several fit they are listed below and the prompt and the answer are
// written again under them.
std::optional<std::string> editAnswerLine(TextGrid& grid, const std::function<std::string()>& nextKey, bool escapable,
                                          std::string_view prompt, const FileCompleter* complete) {
  using TextCursor = TextGrid::TextCursor;
  std::string answer;
  std::vector<TextCursor> cells;  // where each typed character stands, to take it back with Backspace
  TextCursor& at = grid.cursor();
  auto showMark = [&] {
    if (at.column <= kTextColumns) grid.writeCharacter(kCursorMark);
  };
  auto hideMark = [&] {
    if (at.column <= kTextColumns) grid.writeCharacter(kEmptyCell);
  };
  // Writes one typed character at the cursor (the mark hidden).
  auto type = [&](char c) {
    if (at.column > kTextColumns) {
      // The answer runs on into the next row; on row 24 the text area scrolls, and the typed cells with it.
      const bool scrolls = at.row >= kTextAreaLastRow;
      grid.lineEnd();
      if (scrolls)
        for (TextCursor& cell : cells) cell.row = std::max(cell.row - 1, 1);
    }
    cells.push_back(at);
    grid.writeCharacter(static_cast<std::uint8_t>(c));
    ++at.column;
  };
  showMark();
  for (;;) {
    const std::string key = nextKey();
    if (key.size() != 1) continue;  // function and cursor keys
    const char c = key[0];
    if (c == kEnter) {
      hideMark();
      grid.lineEnd();
      return answer;
    }
    if (c == kEsc && escapable) {
      hideMark();
      return std::nullopt;
    }
    if (c == kBackspace) {
      if (answer.empty()) continue;
      hideMark();
      answer.pop_back();
      at = cells.back();
      cells.pop_back();
      grid.writeCharacter(kEmptyCell);
      showMark();
      continue;
    }
#if !defined(__EMSCRIPTEN__)
    if (c == keys::kTab && complete != nullptr) {
      const FileCompletion found = (*complete)(answer);
      hideMark();
      for (const char added : found.insert) {
        if (static_cast<int>(answer.size()) >= kLongestAnswer) break;
        type(added);
        answer += added;
      }
      if (!found.candidates.empty()) {
        grid.lineEnd();
        listCandidates(grid, found.candidates);
        grid.printText(prompt, false);
        cells.clear();
        for (const char typed : answer) type(typed);
      }
      showMark();
      continue;
    }
#else
    (void)prompt;
    (void)complete;
#endif
    if (static_cast<unsigned char>(c) < 32 || c == 127) continue;
    if (static_cast<int>(answer.size()) >= kLongestAnswer) continue;
    hideMark();
    type(c);
    answer += c;
    showMark();
  }
}

}  // namespace lobeview
