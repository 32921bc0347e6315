// Code page 437 against Unicode, and the strict UTF-8 decoder.
#include "base/code_page_437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lobeview {
namespace {

TEST(Cp437Text, TheGlyphsTheViewerPrintsHaveTheirUnicodeCharacters) {
  // These are the glyphs of single codes, so the control codes count as pictures here: 13 gives a
  // music note and 27 an arrow, while code 0 gives a blank.
  const std::vector<std::pair<int, std::string_view>> cases = {
      {16, "\xe2\x96\xba"},
      {176, "\xe2\x96\x91"},
      {248, "\xc2\xb0"},
      {179, "\xe2\x94\x82"},
      {191, "\xe2\x94\x90"},
      {192, "\xe2\x94\x94"},
      {196, "\xe2\x94\x80"},
      {217, "\xe2\x94\x98"},
      {218, "\xe2\x94\x8c"},
      {65, "A"},
      {0, " "},
      {13, "\xe2\x99\xaa"},
      {27, "\xe2\x86\x90"},
      {225, "\xc3\x9f"},
      {255, "\xc2\xa0"},
      {127, "\xe2\x8c\x82"},
  };
  // The cast keeps codes above 127 positive on their way into the lookup. Printing the code on
  // failure tells which of the pairs broke.
  for (auto [code, utf8] : cases) EXPECT_EQ(cp437ToUtf8(static_cast<unsigned char>(code)), utf8) << code;
}

TEST(Cp437Text, EveryCodeAboveTheAsciiRangeComesBackFromItsCharacter) {
  for (int code = 128; code < 256; ++code) {
    const std::string_view utf8 = cp437ToUtf8(static_cast<unsigned char>(code));
    // The character is decoded from the UTF-8 just produced, so encoder, decoder and reverse
    // lookup must all agree on the code.
    EXPECT_EQ(cp437CodeOf(decodeUtf8(utf8, 0).codePoint), code) << code;
    EXPECT_EQ(utf8TextToCp437(cp437TextToUtf8(std::string(1, static_cast<char>(code)))),
              std::string(1, static_cast<char>(code)));
  }
  EXPECT_EQ(cp437CodeOf(U'\t'), 9);                        // ASCII, control characters included, is its own code
  EXPECT_EQ(cp437CodeOf(U'\u263A'), 1);                    // the smiley's glyph is code 1
  EXPECT_EQ(cp437CodeOf(U'\u4E2D'), -1);                   // not in the code page
  EXPECT_EQ(cp437TextToUtf8("a\tb\xf8"), "a\tb\xc2\xb0");  // a file's own control codes stay as they are
  // Both é become code 0x82 and the degree sign 0xF8. The euro sign has no code, so it turns into
  // one question mark, not one for each of its three bytes.
  EXPECT_EQ(utf8TextToCp437("45\xc2\xb0 \xc3\xa9t\xc3\xa9 \xe2\x82\xac"), "45\xf8 \x82t\x82 ?");
}

struct DecodeCase {
  std::string_view name;
  std::string_view bytes;
  char32_t codePoint;  // of a well-formed character
  std::size_t length;  // 0: malformed
};

TEST(Utf8Decoder, TakesWellFormedCharactersOnlyAndWritesThemBack) {
  // The malformed rows sit just outside the rules: C0 AF would be a two-byte slash, ED A0 80 is
  // U+D800, and F4 90 80 80 is U+110000, one past the largest.
  const DecodeCase cases[] = {
      {"ascii", "A", U'A', 1},
      {"two bytes", "\xc3\xa9", U'\u00E9', 2},
      {"three bytes", "\xe2\x96\x91", U'\u2591', 3},
      {"four bytes", "\xf0\x9f\x98\x80", U'\U0001F600', 4},
      {"largest", "\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4},
      {"stray continuation", "\x80", 0, 0},
      {"overlong two", "\xc0\xaf", 0, 0},
      {"overlong three", "\xe0\x80\xaf", 0, 0},
      {"overlong four", "\xf0\x80\x80\xaf", 0, 0},
      {"surrogate", "\xed\xa0\x80", 0, 0},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
      {"cut short", "\xe2\x96", 0, 0},
      {"bad continuation",
       "\xc3"
       "A",
       0, 0},
      {"lead F5", "\xf5\x80\x80\x80", 0, 0},
  };
  for (const DecodeCase& c : cases) {
    const Utf8Character got = decodeUtf8(c.bytes, 0);
    EXPECT_EQ(got.length, c.length) << c.name;
    // Each row holds a single character or a single fault, so the check of the whole text must
    // agree with the decoder's length.
    EXPECT_EQ(isWellFormedUtf8(c.bytes), c.length > 0) << c.name;
    // A malformed row has no code point to compare or write back.
    if (c.length == 0) continue;
    EXPECT_EQ(got.codePoint, c.codePoint) << c.name;
    std::string written;
    appendUtf8(written, got.codePoint);
    EXPECT_EQ(written, c.bytes) << c.name;
  }
  // The stray FF gives one replacement character. The cut-short E2 96 at the end gives two, one
  // for each byte, and the é between them survives.
  EXPECT_EQ(utf8WithReplacements("a\xff\xc3\xa9\xe2\x96"), "a\xef\xbf\xbd\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
}  // namespace lobeview
