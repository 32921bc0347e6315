// The terminal's key sequences. xterm and the terminals that follow it send cursor keys as Esc [ A (Esc O A in the
// application cursor mode), F1..F4 as Esc O P..S, the others as Esc [ n ~; rxvt's F1..F5 are Esc [ 11..15 ~ and
// its Home and End Esc [ 7 ~ and 8 ~; kitty sends the xterm forms, with its F1, F2 and F4 as Esc [ P, Q and S
// and its F3 as Esc [ 13 ~, and, when asked for its keyboard protocol, Esc [ code u for the plain keys. A
// modifier (Esc [ 1 ; 5 A for Ctrl+Up) does not change the key.
#include "pldriver/terminal_keys.h"

#include <charconv>
#include <optional>

#include "base/code_page_437.h"
#include "display/key_codes.h"

namespace lobeview {

namespace {

using keys::kEsc;
// A string sequence (an answer) longer than this is not waited for: it is dropped as it comes.
constexpr std::size_t kLongestHeldSequence = 4096;

using keys::extended;
using keys::kDelete, keys::kDown, keys::kEnd, keys::kF1, keys::kF11, keys::kF12, keys::kHome, keys::kInsert,
    keys::kLeft, keys::kPageDown, keys::kPageUp, keys::kRight, keys::kUp;

// The key of a final letter after Esc [ or Esc O; nullopt for others.
std::optional<int> letterKey(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
      return kF1;
    case 'Q':
      return kF1 + 1;
    case 'R':
      return kF1 + 2;
    case 'S':
      return kF1 + 3;
    default:
      return std::nullopt;
  }
}

// The key of Esc [ n ~.
std::optional<int> tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kInsert;
    case 3:
      return kDelete;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPageUp;
    case 6:
      return kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return kF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return kF1 + 5 + (n - 17);
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return std::nullopt;
  }
}

// The first number of a parameter string ("1;5" gives 1); 1 when there is none, as the sequences' default.
int firstParameter(std::string_view parameters) {
  int n = 1;
  const std::string_view first = parameters.substr(0, parameters.find(';'));
  if (first.empty()) return 1;
  const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), n);
  if (ec != std::errc{} || end != first.data() + first.size()) return -1;
  return n;
}

}  // namespace

std::size_t terminalAnswerLength(std::string_view text) {
  if (text.size() < 2) return kUnfinishedAnswer;
  const char second = text[1];
  if (second == '[') {
    std::size_t i = 2;
    while (i < text.size() && text[i] >= 0x30 && text[i] <= 0x3f) ++i;
    if (i >= text.size()) return i > kLongestHeldSequence ? 0 : kUnfinishedAnswer;
    const char final = text[i];
    const bool asked = i > 2 && text[2] == '?';
    // No key ends in c or t, nor in S after '?' (Shift+F4 is CSI 1 ; 2 S).
    return final == 'c' || final == 't' || (final == 'S' && asked) ? i + 1 : 0;
  }
  if (second == '_' || second == 'P' || second == ']') {
    for (std::size_t i = 2; i < text.size() && i <= kLongestHeldSequence; ++i)
      if (text[i] == '\a' || (text[i] == kEsc && i + 1 < text.size() && text[i + 1] == '\\'))
        return text[i] == '\a' ? i + 1 : i + 2;
    return text.size() > kLongestHeldSequence ? 0 : kUnfinishedAnswer;
  }
  return 0;
}

std::string withoutTerminalAnswers(std::string_view text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == kEsc) {
      const std::size_t answer = terminalAnswerLength(text.substr(i));
      if (answer == kUnfinishedAnswer) break;
      if (answer > 0) {
        i += answer;
        continue;
      }
    }
    kept += text[i++];
  }
  return kept;
}

void TerminalKeyDecoder::feed(std::string_view bytes) {
  held_.append(bytes);
  while (!held_.empty() && decodeOne()) {
  }
}

void TerminalKeyDecoder::queue(std::string key) {
  // A paste of thousands of keys is not what anybody means to have acted on, and would keep an Esc typed after it
  // waiting: as a PC's keyboard buffer, the queue takes no more once it is full, but Esc always.
  if (keys_.size() >= kMostQueuedKeys && key != "\x1b") return;
  keys_.push_back(std::move(key));
}

std::string TerminalKeyDecoder::takeKey() {
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void TerminalKeyDecoder::flush() {
  if (held_.size() == 1 && held_[0] == kEsc) {
    queue("\x1b");
  } else if (held_.size() == 2 && held_[0] == kEsc) {
    keyOfByte(static_cast<unsigned char>(held_[1]));  // Alt+[ or Alt+O, which look like a sequence's start
  }
  held_.clear();
}

// The key of a byte that is not Esc: the control keys the viewer knows, and the printable ASCII characters.
void TerminalKeyDecoder::keyOfByte(unsigned char byte) {
  if (byte == '\r' || byte == '\n') {
    queue("\r");
  } else if (byte == 0x7f || byte == '\b') {
    queue("\b");  // most terminals send DEL for Backspace
  } else if (byte == '\t') {
    queue("\t");
  } else if (byte == kEsc) {
    queue("\x1b");
  } else if (byte == kRedraw[0]) {
    queue(std::string(kRedraw));
  } else if (byte >= 32 && byte < 127) {
    queue(std::string(1, static_cast<char>(byte)));
  }
}

bool TerminalKeyDecoder::decodeOne() {
  const auto lead = static_cast<unsigned char>(held_[0]);
  if (lead != kEsc) {
    if (lead < 0x80) {
      keyOfByte(lead);
      held_.erase(0, 1);
      return true;
    }
    // A character typed beyond ASCII arrives as UTF-8; its code page 437 code is the key, when it has one.
    const std::size_t expected = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
    const Utf8Character c = decodeUtf8(held_, 0);
    if (c.length == 0 && held_.size() < expected) {
      bool continuations = true;
      for (std::size_t i = 1; i < held_.size(); ++i) continuations &= (held_[i] & 0xc0) == 0x80;
      if (continuations) return false;  // the rest of the character is still on its way
    }
    if (c.length == 0) {
      held_.erase(0, 1);
      return true;
    }
    const int code = cp437CodeOf(c.codePoint);
    if (code >= 128) queue(std::string(1, static_cast<char>(code)));
    held_.erase(0, c.length);
    return true;
  }

  if (held_.size() < 2) return false;
  const char second = held_[1];
  if (second == '[') {
    // Esc [ parameters intermediates final.
    std::size_t i = 2;
    while (i < held_.size() && held_[i] >= 0x30 && held_[i] <= 0x3f) ++i;
    const std::size_t parametersEnd = i;
    while (i < held_.size() && held_[i] >= 0x20 && held_[i] <= 0x2f) ++i;
    if (i >= held_.size()) {
      if (held_.size() > kLongestHeldSequence) held_.clear();
      return false;
    }
    const char final = held_[i];
    const std::string_view parameters = std::string_view(held_).substr(2, parametersEnd - 2);
    const bool plain = parametersEnd == i && (parameters.empty() || (parameters[0] >= '0' && parameters[0] <= ';'));
    if (final >= 0x40 && final <= 0x7e && plain) {
      const int n = firstParameter(parameters);
      std::optional<int> key;
      if (final == '~') {
        key = tildeKey(n);
      } else if (final == 'u') {
        // kitty's keyboard protocol: the key's Unicode code (Esc 27, Enter 13, Tab 9, Backspace 127).
        if (n == 27 || n == 13 || n == 9 || n == 127) {
          keyOfByte(static_cast<unsigned char>(n));
        } else if (n > 32) {
          const int code = cp437CodeOf(static_cast<char32_t>(n));
          if (code >= 32 && code != 127) queue(std::string(1, static_cast<char>(code)));
        }
      } else if (n == 1) {
        key = letterKey(final);
      }
      if (key) queue(extended(*key));
    }
    // Anything else (an answer such as Esc [ ? 62 ; 4 c, a mouse report, a key the viewer lacks) is dropped.
    held_.erase(0, final >= 0x40 && final <= 0x7e ? i + 1 : i);
    return true;
  }
  if (second == 'O') {
    if (held_.size() < 3) return false;
    const char final = held_[2];
    if (final == 'M') {
      queue("\r");  // the keypad's Enter in the application keypad mode
    } else if (const std::optional<int> key = letterKey(final)) {
      queue(extended(*key));
    }
    held_.erase(0, 3);
    return true;
  }
  if (second == ']' || second == 'P' || second == '_' || second == '^' || second == 'X') {
    // A string (an operating system command, a device control string, kitty's graphics answers) up to ST, or BEL
    // for an operating system command.
    for (std::size_t i = 2; i < held_.size(); ++i) {
      if (held_[i] == '\a' || (held_[i] == kEsc && i + 1 < held_.size() && held_[i + 1] == '\\')) {
        held_.erase(0, held_[i] == '\a' ? i + 1 : i + 2);
        return true;
      }
    }
    if (held_.size() > kLongestHeldSequence) held_.clear();
    return false;
  }
  if (second == kEsc) {
    // Esc Esc: the first is a key of its own, the second may start a sequence.
    queue("\x1b");
    held_.erase(0, 1);
    return true;
  }
  // Alt with a key: the key.
  held_.erase(0, 1);
  return true;
}

}  // namespace lobeview
