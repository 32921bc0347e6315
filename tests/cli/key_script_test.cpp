// The --keys script: every token becomes the string pollKey returns for that key.
#include "pldriver/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lobeview {
namespace {

// The two-byte form of a key without a character: a zero byte, then the scan code. The braces make
// a string of exactly two chars, so the zero does not end it. Codes above 127, such as 133 for
// F11, keep their byte value (0x85) even where char is signed.
std::string ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// key is a std::string because a C string would end at the leading zero byte of ext().
struct TokenCase {
  const char* token;
  std::string key;
};

TEST(KeyScript, EveryTokenGivesItsKey) {
  const std::vector<TokenCase> cases = {
      {"{Enter}", "\r"},   {"{Esc}", "\x1b"},    {"{Space}", " "},    {"{Bksp}", "\b"},    {"{Tab}", "\t"},
      {"{F1}", ext(59)},   {"{F2}", ext(60)},    {"{F3}", ext(61)},   {"{F4}", ext(62)},   {"{F5}", ext(63)},
      {"{F6}", ext(64)},   {"{F7}", ext(65)},    {"{F8}", ext(66)},   {"{F9}", ext(67)},   {"{F10}", ext(68)},
      {"{F11}", ext(133)}, {"{F12}", ext(134)},  {"{Home}", ext(71)}, {"{Up}", ext(72)},   {"{PgUp}", ext(73)},
      {"{Left}", ext(75)}, {"{Right}", ext(77)}, {"{End}", ext(79)},  {"{Down}", ext(80)}, {"{PgDn}", ext(81)},
      {"{Ins}", ext(82)},  {"{Del}", ext(83)},   {"{{", "{"},
  };
  for (const TokenCase& c : cases) {
    std::string error;
    const auto keys = parseKeyScript(c.token, error);
    ASSERT_TRUE(keys) << c.token << ": " << error;
    // The whole list is compared, so a token that gave its key and anything more would fail.
    EXPECT_EQ(*keys, std::vector<std::string>{c.key}) << c.token;
  }
}

TEST(KeyScript, CharactersStandForThemselvesBetweenTokens) {
  std::string error;
  // A "}" outside a token stands for itself, and "{{" is one brace, so "}{{x" gives the three keys
  // "}", "{" and "x".
  const auto keys = parseKeyScript("Ayagi2,q{Enter} p}{{x{F1}", error);
  ASSERT_TRUE(keys) << error;
  const std::vector<std::string> expected = {"A",  "y", "a", "g", "i", "2", ",",    "q",
                                             "\r", " ", "p", "}", "{", "x", ext(59)};
  EXPECT_EQ(*keys, expected);
}

TEST(KeyScript, EmptyScriptHasNoKeys) {
  std::string error;
  const auto keys = parseKeyScript("", error);
  ASSERT_TRUE(keys);
  EXPECT_TRUE(keys->empty());
}

// One bad token refuses the whole script, even with good keys before it, as in "abc{Esc".
TEST(KeyScript, UnknownOrUnclosedTokenIsRefusedWithItsName) {
  // Tokens are case-sensitive, so a typo never types a surprise key.
  for (const char* script : {"P{Foo}L", "{enter}", "{F13}", "{}", "abc{Esc", "{ Esc}"}) {
    std::string error;
    EXPECT_FALSE(parseKeyScript(script, error)) << script;
    EXPECT_FALSE(error.empty()) << script;
  }
  std::string error;
  // Only the message matters here: it has to quote the token with its braces.
  parseKeyScript("P{Foo}L", error);
  EXPECT_NE(error.find("{Foo}"), std::string::npos) << error;
}

}  // namespace
}  // namespace lobeview
