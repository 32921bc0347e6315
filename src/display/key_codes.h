// The keys as the viewer sees them: what pollKey returns. A key that types a character is that one character (its
// code page 437 code); a key that types none is a control character (Enter, Esc, Backspace, Tab) or code 0 followed
// by the key's scan code (function and cursor keys). Every driver delivers keys in this form, and the key script
// writes them.
#pragma once

#include <string>
#include <string_view>

namespace lobeview::keys {

inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;

// Scan codes, sent after code 0.
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kF10 = 68;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPageUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPageDown = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;

// The pollKey string of a key that types no character and has a scan code.
inline std::string extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The pollKey strings the command loop tells apart.
inline constexpr std::string_view kEnterKey = "\r";
inline constexpr std::string_view kEscKey = "\x1b";
inline constexpr std::string_view kF1Key("\0;", 2);        // code 0, scan code 59
inline constexpr std::string_view kPageUpKey("\0I", 2);    // scan code 73
inline constexpr std::string_view kPageDownKey("\0Q", 2);  // scan code 81

}  // namespace lobeview::keys
