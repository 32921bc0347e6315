// The terminal's key sequences as the viewer's keys: the xterm, rxvt and kitty forms of the function and cursor
// keys, a lone Esc only once the wait is over, Alt with a key, sequences split across reads, and the terminal's own
// answers dropped.
#include "pldriver/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lobeview {
namespace {

std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

std::vector<std::string> keysOf(TerminalKeyDecoder& decoder) {
  std::vector<std::string> keys;
  while (decoder.hasKey()) keys.push_back(decoder.takeKey());
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

const std::vector<Case> kCases = {
    {"xterm F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {scan(59), scan(60), scan(61), scan(62)}},
    {"kitty F1 F2 F3 F4", "\x1b[P\x1b[Q\x1b[13~\x1b[S", {scan(59), scan(60), scan(61), scan(62)}},
    {"rxvt F1..F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {scan(59), scan(60), scan(61), scan(62), scan(63)}},
    {"F5..F10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {scan(63), scan(64), scan(65), scan(66), scan(67), scan(68)}},
    {"F11 F12", "\x1b[23~\x1b[24~", {scan(133), scan(134)}},
    {"modified F1 and F12 are F1 and F12", "\x1b[1;2P\x1b[24;5~", {scan(59), scan(134)}},
    {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", {scan(72), scan(80), scan(77), scan(75)}},
    {"application cursor keys", "\x1bOA\x1bOB\x1bOC\x1bOD", {scan(72), scan(80), scan(77), scan(75)}},
    {"Ctrl+Up", "\x1b[1;5A", {scan(72)}},
    {"Home End",
     "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {scan(71), scan(79), scan(71), scan(79), scan(71), scan(79), scan(71), scan(79)}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {scan(82), scan(83), scan(73), scan(81)}},
    {"Enter Backspace Tab", "\r\x7f\b\t\n", {"\r", "\b", "\b", "\t", "\r"}},
    {"keypad Enter", "\x1bOM", {"\r"}},
    {"letters and digits", "Pa A5 ", {"P", "a", " ", "A", "5", " "}},
    {"Alt with a letter is the letter", "\x1bp\x1bY", {"p", "Y"}},
    {"Esc Esc: the first is a key", "\x1b\x1b[A", {"\x1b", scan(72)}},
    {"kitty keyboard protocol", "\x1b[27u\x1b[13u\x1b[97u\x1b[127u", {"\x1b", "\r", "a", "\b"}},
    {"UTF-8 in code page 437", "\xc3\xa9\xc2\xb0", {"\x82", "\xf8"}},
    {"a character the code page lacks",
     "\xe2\x82\xac"
     "x",
     {"x"}},
    {"control keys are dropped",
     "\x01\x03\x1a"
     "q",
     {"q"}},
    {"Ctrl-L, the driver's redraw", "\x0c", {std::string(kRedraw)}},
    {"device attributes, reports, mouse and focus are dropped",
     "\x1b[?63;1;2;4c\x1b[4;522;720t\x1b[<0;10;5M\x1b[I"
     "a",
     {"a"}},
    {"kitty's graphics answer and a window title are dropped",
     "\x1b_Gi=31;OK\x1b\\\x1b]l title\x1b\\\x1b]0;x\a"
     "b",
     {"b"}},
};

TEST(TerminalKeyDecoder, SequencesBecomeTheViewersKeys) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TerminalKeyDecoder decoder;
    decoder.feed(c.bytes);
    EXPECT_FALSE(decoder.holdingBack());
    EXPECT_EQ(keysOf(decoder), c.keys);
    // The same bytes arriving one at a time give the same keys.
    TerminalKeyDecoder slow;
    for (const char b : c.bytes) slow.feed(std::string(1, b));
    EXPECT_EQ(keysOf(slow), c.keys);
  }
}

TEST(TerminalKeyDecoder, ALoneEscIsHeldUntilTheWaitIsOver) {
  TerminalKeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_TRUE(decoder.holdingBack());
  EXPECT_FALSE(decoder.hasKey());
  decoder.flush();
  EXPECT_FALSE(decoder.holdingBack());
  EXPECT_EQ(keysOf(decoder), std::vector<std::string>{"\x1b"});

  // Esc [ and Esc O with nothing after them were Alt+[ and Alt+O.
  for (const std::string start : {"\x1b[", "\x1bO"}) {
    decoder.feed(start);
    EXPECT_TRUE(decoder.holdingBack());
    decoder.flush();
    EXPECT_EQ(keysOf(decoder), std::vector<std::string>{start.substr(1)});
  }
  // An unfinished longer sequence is dropped, and what follows is read afresh.
  decoder.feed("\x1b[1");
  decoder.flush();
  decoder.feed("\x1b");
  decoder.feed("[B");
  EXPECT_EQ(keysOf(decoder), std::vector<std::string>{scan(80)});
  // A cut UTF-8 character waits for its rest.
  decoder.feed("\xc3");
  EXPECT_TRUE(decoder.holdingBack());
  decoder.feed("\xa9");
  EXPECT_EQ(keysOf(decoder), std::vector<std::string>{"\x82"});
}

TEST(TerminalKeyDecoder, AnEndlessAnswerIsNotHeldForever) {
  TerminalKeyDecoder decoder;
  decoder.feed("\x1b]");
  decoder.feed(std::string(10000, 'x'));
  EXPECT_FALSE(decoder.holdingBack());
  decoder.feed("q");
  EXPECT_EQ(keysOf(decoder), std::vector<std::string>{"q"});
}

TEST(TerminalKeyDecoder, APasteFillsTheQueueOnceButEscAlwaysGetsThrough) {
  TerminalKeyDecoder decoder;
  std::string arrows;
  for (int i = 0; i < 5000; ++i) arrows += "\x1b[C";
  decoder.feed(arrows + "z\x1b\x1b[Dq");
  decoder.flush();
  const std::vector<std::string> keys = keysOf(decoder);
  ASSERT_EQ(keys.size(), TerminalKeyDecoder::kMostQueuedKeys + 1);
  EXPECT_EQ(keys.back(), "\x1b");
  decoder.feed("q");
  EXPECT_EQ(keysOf(decoder), std::vector<std::string>{"q"});  // taken, the queue takes keys again
}

TEST(TerminalAnswers, LeftOutOfALineTypedAtAPrompt) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[?62;4;22cyagi", "yagi"},
      {"ya\x1b[4;768;1024tgi\x1b[6;16;8t", "yagi"},
      {"\x1b_Gi=31;OK\x1b\\yagi\x1b[?2;0;1000;1000S", "yagi"},
      {"\x1b]11;rgb:0000/0000/0000\ayagi", "yagi"},
      {"yagi\x1b[A\x1b[1;2S", "yagi\x1b[A\x1b[1;2S"},  // keys (an arrow, Shift+F4) stay
      {"yagi\x1b[?62;4", "yagi"},                      // an answer cut off at the end
  };
  for (const auto& [typed, kept] : cases) EXPECT_EQ(withoutTerminalAnswers(typed), kept) << typed;
}

}  // namespace
}  // namespace lobeview
