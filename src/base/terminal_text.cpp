/*
 * Copies text in one pass, turning control characters and malformed bytes into visible escapes;
 * two flags separate the terminal form from the csv form.
 */
#include "base/terminal_text.h"

#include <cstdio>

#include "base/code_page_437.h"

namespace lobeview {

namespace {

void appendEscape(std::string& out, const char* format, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, format, value);
  out += escape;
}

std::string escaped(std::string_view bytes, bool keepTab, bool doubleBackslash) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      if (byte == '\\' && doubleBackslash)
        out += "\\\\";
      else if (isControlCodePoint(byte) && !(byte == '\t' && keepTab))
        appendEscape(out, "\\x%02x", byte);
      else
        out += char(byte);
      ++at;
      continue;
    }
    const Utf8Character c = decodeUtf8(bytes, at);
    if (c.length == 0) {
      // Only this byte is consumed, so decoding resumes at the next: E2 41 gives \xe2, then A.
      appendEscape(out, "\\x%02x", byte);
      ++at;
    } else {
      if (isControlCodePoint(c.codePoint))
        appendEscape(out, "\\u%04x", unsigned(c.codePoint));
      else
        out.append(bytes.substr(at, c.length));
      at += c.length;
    }
  }
  return out;
}

}  // namespace

// Backslashes stay single here, so an escape looks the same as those characters typed in the
// input.
std::string terminalText(std::string_view bytes) { return escaped(bytes, false, false); }

std::string csvEscapedText(std::string_view utf8) { return escaped(utf8, true, true); }

}  // namespace lobeview
