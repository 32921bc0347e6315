// The browser has already applied the keyboard layout, Shift and Num Lock when it names a key, so a name is either
// the character typed (one Unicode character) or the name of a key that types none.
#include "web/browser_keys.h"

#include <array>

#include "base/code_page_437.h"
#include "display/key_codes.h"

namespace lobeview {

namespace {

struct NamedKey {
  std::string_view name;
  int code;       // the control character, or the scan code after code 0
  bool extended;  // true: code 0 then the scan code
};

constexpr std::array<NamedKey, 26> kNamedKeys{{
    {"Enter", keys::kEnter, false},  {"Escape", keys::kEsc, false},    {"Backspace", keys::kBackspace, false},
    {"Tab", keys::kTab, false},      {"F1", keys::kF1, true},          {"F2", keys::kF1 + 1, true},
    {"F3", keys::kF1 + 2, true},     {"F4", keys::kF1 + 3, true},      {"F5", keys::kF1 + 4, true},
    {"F6", keys::kF1 + 5, true},     {"F7", keys::kF1 + 6, true},      {"F8", keys::kF1 + 7, true},
    {"F9", keys::kF1 + 8, true},     {"F10", keys::kF10, true},        {"F11", keys::kF11, true},
    {"F12", keys::kF12, true},       {"Home", keys::kHome, true},      {"ArrowUp", keys::kUp, true},
    {"PageUp", keys::kPageUp, true}, {"ArrowLeft", keys::kLeft, true}, {"ArrowRight", keys::kRight, true},
    {"End", keys::kEnd, true},       {"ArrowDown", keys::kDown, true}, {"PageDown", keys::kPageDown, true},
    {"Insert", keys::kInsert, true}, {"Delete", keys::kDelete, true},
}};

}  // namespace

std::string keyForBrowserKey(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name != name) continue;
    if (key.extended) return keys::extended(key.code);
    return std::string(1, static_cast<char>(key.code));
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
