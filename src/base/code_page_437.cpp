// Code page 437 and UTF-8. The table gives each code its glyph's Unicode character; the reverse direction is the
// same table, sorted once by code point on first use.
#include "base/code_page_437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lobeview {

namespace {

// Code 0 is a blank cell.
// Eight codes a row, as the code page is laid out.
// clang-format off
constexpr std::array<std::string_view, 256> kCp437Utf8{{
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•",  // 00
    "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  // 08
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨",  // 10
    "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",  // 18
    " ", "!", "\"", "#", "$", "%", "&", "'",  // 20
    "(", ")", "*", "+", ",", "-", ".", "/",  // 28
    "0", "1", "2", "3", "4", "5", "6", "7",  // 30
    "8", "9", ":", ";", "<", "=", ">", "?",  // 38
    "@", "A", "B", "C", "D", "E", "F", "G",  // 40
    "H", "I", "J", "K", "L", "M", "N", "O",  // 48
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 50
    "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 58
    "`", "a", "b", "c", "d", "e", "f", "g",  // 60
    "h", "i", "j", "k", "l", "m", "n", "o",  // 68
    "p", "q", "r", "s", "t", "u", "v", "w",  // 70
    "x", "y", "z", "{", "|", "}", "~", "⌂",  // 78
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç",  // 80
    "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 88
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù",  // 90
    "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 98
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",  // A0
    "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // A8
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖",  // B0
    "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // B8
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟",  // C0
    "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // C8
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫",  // D0
    "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // D8
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ",  // E0
    "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // E8
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈",  // F0
    "°", "∙", "·", "√", "ⁿ", "²", "■", "\xc2\xa0",  // F8
}};
// clang-format on

constexpr char32_t kReplacement = 0xFFFD;

char32_t codePointOfGlyph(std::string_view utf8) {
  // The table holds only well-formed characters.
  return decodeUtf8(utf8, 0).codePoint;
}

}  // namespace

std::string_view cp437ToUtf8(unsigned char code) { return kCp437Utf8[code]; }

int cp437CodeOf(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  static const std::array<std::pair<char32_t, int>, 256> byCodePoint = [] {
    std::array<std::pair<char32_t, int>, 256> table{};
    for (int code = 0; code < 256; ++code)
      table[static_cast<std::size_t>(code)] = {codePointOfGlyph(kCp437Utf8[static_cast<std::size_t>(code)]), code};
    std::sort(table.begin(), table.end());
    return table;
  }();
  const auto it = std::lower_bound(byCodePoint.begin(), byCodePoint.end(), std::pair<char32_t, int>{codePoint, 0});
  // Code 0's blank is U+0020, which is code 32 itself and never looked up here.
  if (it != byCodePoint.end() && it->first == codePoint) return it->second;
  return -1;
}

Utf8Character decodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;  // the smallest code point of that length: anything below is an overlong form
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    smallest = 0x10000;
  } else {
    return {};  // a continuation byte, an overlong lead (C0, C1) or a lead beyond U+10FFFF
  }
  if (text.size() - at < length) return {};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {};
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
  return {codePoint, length};
}

void appendUtf8(std::string& out, char32_t codePoint) {
  auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
  if (codePoint < 0x80) {
    byte(codePoint);
  } else if (codePoint < 0x800) {
    byte(0xC0 | codePoint >> 6);
    byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    byte(0xE0 | codePoint >> 12);
    byte(0x80 | (codePoint >> 6 & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  } else {
    byte(0xF0 | codePoint >> 18);
    byte(0x80 | (codePoint >> 12 & 0x3F));
    byte(0x80 | (codePoint >> 6 & 0x3F));
    byte(0x80 | (codePoint & 0x3F));
  }
}

bool isWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = decodeUtf8(text, i);
    if (c.length == 0) return false;
    i += c.length;
  }
  return true;
}

bool isUtf8Text(std::string_view text) {
  const bool multiByte =
      std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return multiByte && isWellFormedUtf8(text);
}

std::string cp437TextToUtf8(std::string_view cp437) {
  std::string utf8;
  utf8.reserve(cp437.size());
  for (const char c : cp437) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80)
      utf8 += c;
    else
      utf8 += kCp437Utf8[code];
  }
  return utf8;
}

std::string utf8TextToCp437(std::string_view utf8) {
  std::string codes;
  codes.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Character c = decodeUtf8(utf8, i);
    if (c.length == 0) {  // not for well-formed text; a byte of anything else is taken as the code it is
      codes.push_back(utf8[i++]);
      continue;
    }
    const int code = cp437CodeOf(c.codePoint);
    codes.push_back(code < 0 ? '?' : static_cast<char>(code));
    i += c.length;
  }
  return codes;
}

std::string utf8WithReplacements(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Character c = decodeUtf8(bytes, i);
    if (c.length == 0) {
      appendUtf8(utf8, kReplacement);
      ++i;
    } else {
      utf8.append(bytes.substr(i, c.length));
      i += c.length;
    }
  }
  return utf8;
}

}  // namespace lobeview
