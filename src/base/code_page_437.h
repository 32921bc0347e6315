// Code page 437, the screen's character set, and UTF-8, the character set of this platform's terminals, files and
// typed text: the one table between them and the one UTF-8 decoder and encoder the viewer uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lobeview {

// The Unicode character of a code's glyph, as UTF-8. The control codes 1..31 and 127 are their glyphs (smileys,
// arrows, the house), so that they can never reach a terminal as control characters; code 0 is a blank cell.
std::string_view cp437ToUtf8(unsigned char code);

// The code of a Unicode character: U+0000..U+007F are their own codes, the glyphs of the table above give theirs;
// -1 when the code page has no such character.
int cp437CodeOf(char32_t codePoint);

// One character of UTF-8 text: its code point and its length in bytes. The length is 0 when the bytes at that place
// are not one whole, well-formed character (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, a code point above U+10FFFF): the decoder is strict, a malformed byte is never guessed at.
struct Utf8Character {
  char32_t codePoint = 0;
  std::size_t length = 0;
};
// Precondition: at < text.size().
Utf8Character decodeUtf8(std::string_view text, std::size_t at);

// Appends the UTF-8 form of a code point (precondition: a Unicode scalar value).
void appendUtf8(std::string& out, char32_t codePoint);

// True when the whole text is well-formed UTF-8.
bool isWellFormedUtf8(std::string_view text);

// True when a text is written in UTF-8 rather than in code page 437: it is well-formed UTF-8 and holds at least one
// character of more than one byte. (Text of ASCII characters alone means the same in both.)
bool isUtf8Text(std::string_view text);

// A text of code page 437 codes as UTF-8, the codes below 128 as themselves: a file's own text, whose tabs stay tabs.
std::string cp437TextToUtf8(std::string_view cp437);

// Well-formed UTF-8 text as code page 437 codes; a character the code page lacks becomes "?".
std::string utf8TextToCp437(std::string_view utf8);

// Any bytes as UTF-8: well-formed characters stay, every other byte becomes U+FFFD (a file name, which may be in any
// encoding, shown where UTF-8 is required).
std::string utf8WithReplacements(std::string_view bytes);

}  // namespace lobeview
