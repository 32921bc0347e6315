// The --keys script: a line of text that stands for keys typed at the graphics-mode keyboard. Most characters stand
// for themselves; keys that type no character are written as {Name} tokens and become what pollKey returns for them:
// one control character (Enter 13, Esc 27, Bksp 8, Tab 9) or code 0 followed by the key's scan code.
#include "pldriver/key_script.h"

#include <array>

#include "display/key_codes.h"

namespace lobeview {

namespace {

struct KeyToken {
  std::string_view name;
  int code;       // the single character, or the scan code after code 0
  bool extended;  // true: code 0 then the scan code
};

constexpr std::array<KeyToken, 27> kKeyTokens{{
    {"Enter", keys::kEnter, false},    {"Esc", keys::kEsc, false},    {"Space", ' ', false},
    {"Bksp", keys::kBackspace, false}, {"Tab", keys::kTab, false},    {"F1", keys::kF1, true},
    {"F2", keys::kF1 + 1, true},       {"F3", keys::kF1 + 2, true},   {"F4", keys::kF1 + 3, true},
    {"F5", keys::kF1 + 4, true},       {"F6", keys::kF1 + 5, true},   {"F7", keys::kF1 + 6, true},
    {"F8", keys::kF1 + 7, true},       {"F9", keys::kF1 + 8, true},   {"F10", keys::kF10, true},
    {"F11", keys::kF11, true},         {"F12", keys::kF12, true},     {"Home", keys::kHome, true},
    {"Up", keys::kUp, true},           {"PgUp", keys::kPageUp, true}, {"Left", keys::kLeft, true},
    {"Right", keys::kRight, true},     {"End", keys::kEnd, true},     {"Down", keys::kDown, true},
    {"PgDn", keys::kPageDown, true},   {"Ins", keys::kInsert, true},  {"Del", keys::kDelete, true},
}};

std::optional<std::string> keyForToken(std::string_view name) {
  for (const KeyToken& token : kKeyTokens) {
    if (token.name != name) continue;
    if (token.extended) return keys::extended(token.code);
    return std::string(1, static_cast<char>(token.code));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> parseKeyScript(std::string_view script, std::string& error) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c != '{') {
      keys.emplace_back(1, c);
      continue;
    }
    if (i + 1 < script.size() && script[i + 1] == '{') {
      keys.emplace_back("{");
      ++i;
      continue;
    }
    const std::size_t close = script.find('}', i + 1);
    if (close == std::string_view::npos) {
      error = "unterminated key token '" + std::string(script.substr(i)) + "' (write {{ for a literal '{')";
      return std::nullopt;
    }
    const std::string_view name = script.substr(i + 1, close - i - 1);
    std::optional<std::string> key = keyForToken(name);
    if (!key) {
      error = "unknown key token '{" + std::string(name) + "}'";
      return std::nullopt;
    }
    keys.push_back(std::move(*key));
    i = close;
  }
  return keys;
}

}  // namespace lobeview
