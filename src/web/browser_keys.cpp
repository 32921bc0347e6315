// The browser has already applied the keyboard layout, Shift and Num Lock when it names a key, so a name is either
// the character typed (one Unicode character) or the name of a key that types none.
#include "web/browser_keys.h"

#include <array>

#include "display/code_page_437.h"

namespace lobeview {

namespace {

struct NamedKey {
  std::string_view name;
  char code;      // the control character, or the scan code after code 0
  bool extended;  // true: code 0 then the scan code
};

constexpr std::array<NamedKey, 26> kNamedKeys{{
    {"Enter", 13, false},      {"Escape", 27, false},   {"Backspace", 8, false}, {"Tab", 9, false},
    {"F1", 59, true},          {"F2", 60, true},        {"F3", 61, true},        {"F4", 62, true},
    {"F5", 63, true},          {"F6", 64, true},        {"F7", 65, true},        {"F8", 66, true},
    {"F9", 67, true},          {"F10", 68, true},       {"F11", char(133), true}, {"F12", char(134), true},
    {"Home", 71, true},        {"ArrowUp", 72, true},   {"PageUp", 73, true},    {"ArrowLeft", 75, true},
    {"ArrowRight", 77, true},  {"End", 79, true},       {"ArrowDown", 80, true}, {"PageDown", 81, true},
    {"Insert", 82, true},      {"Delete", 83, true},
}};

}  // namespace

std::string keyForBrowserKey(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name != name) continue;
    if (key.extended) return std::string{'\0', key.code};
    return std::string(1, key.code);
  }
  if (name.empty()) return {};
  const Utf8Character c = decodeUtf8(name, 0);
  if (c.length == 0 || c.length != name.size()) return {};
  // Only printable codes are typed: the glyphs of the control codes must not turn into Enter or Esc.
  const int code = cp437CodeOf(c.codePoint);
  if (code < 32 || code == 127) return {};
  return std::string(1, static_cast<char>(code));
}

}  // namespace lobeview
