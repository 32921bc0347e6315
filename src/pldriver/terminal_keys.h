// Keys from a terminal in raw mode: the bytes it sends turned into the viewer's keys (pollKey strings: one code
// page 437 character, or code 0 and a scan code for the keys that type none).
//
// A terminal sends a function or cursor key as an escape sequence (Esc [ ... or Esc O ...), and the Esc key as a lone
// Esc; only the wait tells them apart, so an Esc at the end of what has arrived is held back until more bytes come or
// the caller decides that the wait is over (flush). Esc before any other character is the Alt (Meta) form of that
// key, which is taken as the key itself, as the window takes Alt with a letter. Answers of the terminal (device
// attributes, reports, kitty's graphics answers) and keys the viewer does not know are dropped.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>

namespace lobeview {

// Ctrl-L, the terminal programs' key for drawing the screen again: the driver's own, never the viewer's.
inline constexpr std::string_view kRedraw = "\x0c";

// The length of the terminal's answer that text starts with (device attributes CSI ? ... c, a size CSI ... t, the
// sixel limits CSI ? ... S, a string ESC _ / ESC P / ESC ] ... ST); 0 when it starts with none (a key's sequence,
// text), and kUnfinishedAnswer when it may be one still arriving. Precondition: text starts with ESC.
inline constexpr std::size_t kUnfinishedAnswer = static_cast<std::size_t>(-1);
std::size_t terminalAnswerLength(std::string_view text);

// The text without the terminal's answers in it (an answer cut off at the end included): a line typed at a prompt
// into which a late answer came.
std::string withoutTerminalAnswers(std::string_view text);

class TerminalKeyDecoder {
 public:
  // At most this many keys wait to be taken; those beyond are dropped, except Esc.
  static constexpr std::size_t kMostQueuedKeys = 1024;

  // Takes the bytes read from the terminal; the keys they complete queue up.
  void feed(std::string_view bytes);
  // True while an Esc or an unfinished sequence or character is held back.
  bool holdingBack() const { return !held_.empty(); }
  // The wait for the rest is over: a lone Esc is the Esc key, Esc with one more character that character's key,
  // anything longer and unfinished is dropped.
  void flush();
  bool hasKey() const { return !keys_.empty(); }
  // True when this key is among those queued.
  bool holdsKey(std::string_view key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }
  // The oldest decoded key. Precondition: hasKey().
  std::string takeKey();

 private:
  // Decodes from the front of held_; false when what is held is unfinished.
  bool decodeOne();
  void keyOfByte(unsigned char byte);
  void queue(std::string key);

  std::string held_;
  std::deque<std::string> keys_;
};

}  // namespace lobeview
