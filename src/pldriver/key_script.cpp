// The --keys script: a line of text that stands for keys typed at the graphics-mode keyboard. Most characters stand
// for themselves; keys that type no character are written as {Name} tokens and become what pollKey returns for them:
// one control character (Enter 13, Esc 27, Bksp 8, Tab 9) or code 0 followed by the key's scan code.
#include "pldriver/key_script.h"

#include <array>

namespace lobeview {

namespace {

struct KeyToken {
  std::string_view name;
  char code;      // the single character, or the scan code after code 0
  bool extended;  // true: code 0 then the scan code
};

constexpr std::array<KeyToken, 27> kKeyTokens{{
    {"Enter", 13, false}, {"Esc", 27, false},   {"Space", ' ', false}, {"Bksp", 8, false},
    {"Tab", 9, false},    {"F1", 59, true},     {"F2", 60, true},      {"F3", 61, true},
    {"F4", 62, true},     {"F5", 63, true},     {"F6", 64, true},      {"F7", 65, true},
    {"F8", 66, true},     {"F9", 67, true},     {"F10", 68, true},     {"F11", char(133), true},
    {"F12", char(134), true}, {"Home", 71, true}, {"Up", 72, true},    {"PgUp", 73, true},
    {"Left", 75, true},   {"Right", 77, true},  {"End", 79, true},     {"Down", 80, true},
    {"PgDn", 81, true},   {"Ins", 82, true},    {"Del", 83, true},
}};

std::optional<std::string> keyForToken(std::string_view name) {
  for (const KeyToken& token : kKeyTokens) {
    if (token.name != name) continue;
    if (token.extended) return std::string{'\0', token.code};
    return std::string(1, token.code);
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
