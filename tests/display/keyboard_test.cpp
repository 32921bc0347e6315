// Keys, the key script and the final outputs, answer parsing and the line editor.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "display/display_fixture.h"

namespace lobeview::testing {
namespace {

// A live driver with a queue of keys; with the queue empty it has nothing pending (or reports quit).
class QueueDriver : public NullDriver {
 public:
  std::deque<std::string> keys;
  // With this set, an empty queue closes the input, so a readLine whose keys hold no Enter ends in
  // InputClosed.
  bool quitWhenEmpty = false;
  // Calls of waitForInput, which here returns at once. The poll test requires 0, which shows that
  // pollKey never asks the driver to wait.
  int waits = 0;

  DriverKey pollKey() override {
    if (keys.empty()) return {quitWhenEmpty ? KeyStatus::quit : KeyStatus::none, {}};
    // Copied before pop_front, which destroys the queued string.
    std::string key = keys.front();
    keys.pop_front();
    return {KeyStatus::key, key};
  }
  void waitForInput(int) override { ++waits; }
};

// The chain of GraphicsSurface with a QueueDriver at its end, so keys can still arrive once the
// script has run out. The driver is declared before the ScriptedDriver that takes its address,
// because members are built in declaration order.
struct LiveSurface {
  StringConsole console;
  QueueDriver driver;
  ScriptedDriver scripted{&driver, {}};
  DisplaySurface surface{console};
  int finalOutputs = 0;

  LiveSurface() {
    surface.attachDriver(&scripted);
    // The action captures this, and scripted points at the driver member, so a LiveSurface has to
    // stay where it was built.
    scripted.setScriptEndAction([this] { ++finalOutputs; });
    surface.enterGraphicsMode(0, 0);
  }
};

// Makes one key from each character: "ab" gives {"a", "b"}. Two-byte keys such as "\0;" cannot be
// made this way, so tests add those separately.
std::vector<std::string> keysOf(std::string_view typed) {
  std::vector<std::string> keys;
  for (const char c : typed) keys.emplace_back(1, c);
  return keys;
}

TEST(ParseNumberAnswer, AcceptedAnswers) {
  // Blanks are dropped even between digits, so " 1 2 " is 12, and D serves as an exponent letter
  // like E. A value too small for a float is accepted as 0 (1e-50), while 1e-40 survives as a
  // denormal.
  const struct {
    const char* line;
    float number;
  } cases[] = {{"", 0.0f},      {"   ", 0.0f},     {"12", 12.0f},       {"  -12", -12.0f},  {" 1 2 ", 12.0f},
               {"+3", 3.0f},    {".5", 0.5f},      {"5.", 5.0f},        {"1E2", 100.0f},    {"1D2", 100.0f},
               {"1e2", 100.0f}, {"1d+2", 100.0f},  {"-2.5e-1", -0.25f}, {"- 2 . 5", -2.5f}, {"0.1", 0.1f},
               {"1e-50", 0.0f}, {"1e-40", 1e-40f}, {"\t7", 7.0f},       {"3.4e38", 3.4e38f}};
  for (const auto& c : cases) {
    // No case expects -999, so a parser that returns true without storing a number fails, even on
    // the empty line, which must give 0.
    float number = -999.0f;
    EXPECT_TRUE(parseNumberAnswer(c.line, number)) << c.line;
    EXPECT_EQ(number, c.number) << c.line;
  }
}

TEST(ParseNumberAnswer, RefusedAnswers) {
  // 1e40 lies beyond the largest float, about 3.4e38: overflow is refused although underflow is
  // accepted. A comma is refused too, even with nothing after it.
  for (const char* line : {"abc", "-", ".", "+", "12abc", "1,2", "12,", "1e40", "-1e40", "1.2.3", "1e2e3", "e5",
                           "1 e 2 x", "0x10", "\"5\""}) {
    float number = 42.0f;
    EXPECT_FALSE(parseNumberAnswer(line, number)) << line;
  }
}

// A comma is refused outside quotes and kept inside them. A missing closing quote is forgiven, but
// after a closing quote only blanks may follow. Quotes that do not open the answer are ordinary
// characters, as in dipole "x".
TEST(ParseTextAnswer, Answers) {
  const struct {
    const char* line;
    bool accepted;
    const char* text;
  } cases[] = {
      {"yagi.plt", true, "yagi.plt"},
      {"  \tyagi  ", true, "yagi"},
      {"", true, ""},
      {"\"\"", true, ""},
      {"\"yagi,2\"", true, "yagi,2"},
      {"  \"a b\"  \t", true, "a b"},
      {"\"open to the end", true, "open to the end"},
      {"\"yagi\" x", false, ""},
      {"\"yagi\",", false, ""},
      {"yagi,2", false, ""},
      {",", false, ""},
      {"dipole \"x\"", true, "dipole \"x\""},
  };
  for (const auto& c : cases) {
    std::string text = "unchanged";
    EXPECT_EQ(parseTextAnswer(c.line, text), c.accepted) << c.line;
    // For a refused line the content of text is left open, so only accepted lines are compared.
    if (c.accepted) {
      EXPECT_EQ(text, c.text) << c.line;
    }
  }
}

TEST(PollKey, ScriptKeysComeBeforeTheDriversAndNothingWaits) {
  LiveSurface live;
  // The explicit length 2 is needed: built from the bare literal, the string would stop at the
  // leading zero byte and be empty.
  live.scripted.setKeys({"a", std::string("\0;", 2)});
  live.driver.keys = {"b"};
  EXPECT_EQ(live.surface.pollKey(), "a");
  EXPECT_EQ(live.finalOutputs, 0);
  EXPECT_EQ(live.surface.pollKey(), std::string("\0;", 2));
  EXPECT_EQ(live.surface.pollKey(), "b");
  EXPECT_EQ(live.finalOutputs, 1);
  EXPECT_EQ(live.surface.pollKey(), "");
  EXPECT_EQ(live.surface.pollKey(), "");
  EXPECT_EQ(live.finalOutputs, 1);
  EXPECT_EQ(live.driver.waits, 0);
}

TEST(PollKey, WithoutAScriptTheFirstPollWritesTheFinalOutputs) {
  LiveSurface live;
  EXPECT_EQ(live.surface.pollKey(), "");
  EXPECT_EQ(live.finalOutputs, 1);
  // A direct call after the poll must not run the action again; both paths share the one run.
  live.surface.writeFinalOutputs();
  EXPECT_EQ(live.finalOutputs, 1);
}

TEST(PollKey, ExhaustedScriptRunsTheHookOnceAndClosesTheInput) {
  GraphicsSurface g;
  int finalOutputs = 0;
  g.scripted.setScriptEndAction([&] { ++finalOutputs; });
  g.scripted.setKeys({"P"});
  EXPECT_EQ(g.surface.pollKey(), "P");
  // The second round checks that a closed input stays closed: pollKey throws again, yet the action
  // is not repeated.
  for (int i = 0; i < 2; ++i) {
    try {
      g.surface.pollKey();
      FAIL() << "no InputClosed";
    } catch (const InputClosed& closed) {
      EXPECT_EQ(closed.status, 0);
    }
  }
  EXPECT_EQ(finalOutputs, 1);
}

TEST(PollKey, PresentsOnlyWhenTheShownPageChanged) {
  LiveSurface live;
  live.surface.pollKey();
  live.surface.pollKey();
  // The first poll presents the page and the second finds it unchanged, hence 1; the printed x
  // makes the third poll present again.
  EXPECT_EQ(live.driver.presents, 1);
  live.surface.printText("x", false);
  live.surface.pollKey();
  EXPECT_EQ(live.driver.presents, 2);
  EXPECT_EQ(live.driver.lastPresented, live.surface.page(0));
}

TEST(ReadLineTextMode, RedoFromStartThenTheAnswer) {
  StringConsole console;
  console.input = {"abc", " 12 "};
  DisplaySurface s(console);
  const Answer answer = s.readLine("Cutoff", true, AnswerKind::number);
  EXPECT_EQ(answer.number, 12.0f);
  EXPECT_EQ(console.output, "Cutoff? \nRedo from start\nCutoff? \n");
  // Three line ends were written, after the prompt, the message and the repeated prompt, which
  // takes the cursor from row 1 to row 4.
  EXPECT_EQ(s.cursorRow(), 4);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ReadLineTextMode, EndOfInputClosesTheInputEvenAfterARefusal) {
  StringConsole console;
  console.input = {"yagi,2"};
  DisplaySurface s(console);
  try {
    s.readLine("File name", true, AnswerKind::text);
    FAIL() << "no InputClosed";
  } catch (const InputClosed& closed) {
    // Status 1 marks console input that ended before an answer; a key script that runs out gives
    // status 0.
    EXPECT_EQ(closed.status, 1);
  }
  EXPECT_EQ(console.output, "File name? \nRedo from start\nFile name? ");
}

TEST(ReadLineGraphics, TypingBackspaceAndEnterLeaveTheAnswerWithoutTheMark) {
  GraphicsSurface g;
  g.surface.moveCursor(7, 10);
  // The keys build 12x, go back to 1, then make 13. "Gain? " fills columns 10 to 15 and the answer
  // 16 and 17, so columns 18 to 20 must end up unwritten.
  std::vector<std::string> keys = keysOf("12x\b\b3");
  keys.push_back(std::string("\0;", 2));  // F1: ignored
  keys.push_back("\x1b");                 // Esc: ignored
  keys.push_back("\r");
  g.scripted.setKeys(keys);
  const Answer answer = g.surface.readLine("Gain", true, AnswerKind::number);
  EXPECT_EQ(answer.number, 13.0f);
  EXPECT_EQ(shadowText(g.surface, 0, 7, 10), "Gain? 13");
  EXPECT_EQ(shadowRow(g.surface, 0, 7).substr(17, 3), "~~~");  // the mark and the taken-back characters are gone
  EXPECT_EQ(g.surface.cursorRow(), 8);
  EXPECT_EQ(g.surface.cursorColumn(), 1);
  // The cells the answer left are dark again.
  for (int x = 17 * 9; x < 20 * 9; ++x)
    for (int y = 6 * 14; y < 7 * 14; ++y) ASSERT_FALSE(g.surface.pixel(0, x, y)) << x << "," << y;
}

TEST(ReadLineGraphics, TheCursorMarkStandsWhereTheNextCharacterGoes) {
  LiveSurface live;
  live.driver.quitWhenEmpty = true;
  live.surface.moveCursor(3, 1);
  live.scripted.setKeys(keysOf("ab"));
  // The exception leaves the page as it was during typing, so the mark is still there to be read
  // after "ab".
  EXPECT_THROW(live.surface.readLine("", false, AnswerKind::text), InputClosed);  // the live keys: none, then quit
  EXPECT_EQ(shadowText(live.surface, 0, 3), "ab_");
}

TEST(ReadLineGraphics, WaitsForKeysThatAreNotThereYet) {
  LiveSurface live;
  live.driver.keys = {"", "5", "\r"};  // an empty key string is no key
  const Answer answer = live.surface.readLine("", false, AnswerKind::number);
  EXPECT_EQ(answer.number, 5.0f);
}

TEST(ReadLineGraphics, RedoFromStartStandsRightUnderTheRefusedAnswer) {
  GraphicsSurface g;
  g.surface.moveCursor(5, 1);
  std::vector<std::string> keys = keysOf("abc\r7\r");
  g.scripted.setKeys(keys);
  const Answer answer = g.surface.readLine("Value", true, AnswerKind::number);
  EXPECT_EQ(answer.number, 7.0f);
  EXPECT_EQ(shadowText(g.surface, 0, 5), "Value? abc");
  EXPECT_EQ(shadowText(g.surface, 0, 6), "Redo from start");
  EXPECT_EQ(shadowText(g.surface, 0, 7), "Value? 7");
  EXPECT_EQ(g.surface.cursorRow(), 8);
}

TEST(ReadLineGraphics, LongAnswersRunOnAndStopAtTheLimit) {
  GraphicsSurface g;
  g.surface.moveCursor(1, 1);
  // Characters past the limit are dropped, so the backspace takes back the last one kept, leaving
  // kLongestAnswer - 1. The first three rows hold 240 of them and row 4 the rest.
  std::string typed(300, 'x');
  typed += "\b\r";
  g.scripted.setKeys(keysOf(typed));
  const Answer answer = g.surface.readLine("", false, AnswerKind::text);
  EXPECT_EQ(answer.text, std::string(kLongestAnswer - 1, 'x'));
  EXPECT_EQ(shadowText(g.surface, 0, 1), std::string(80, 'x'));
  EXPECT_EQ(shadowText(g.surface, 0, 3), std::string(80, 'x'));
  EXPECT_EQ(shadowText(g.surface, 0, 4), std::string(kLongestAnswer - 1 - 240, 'x'));
  EXPECT_EQ(g.surface.cursorRow(), 5);
}

TEST(ReadLineGraphics, BackspaceGoesBackOverARowEndAndAScroll) {
  GraphicsSurface g;
  g.surface.moveCursor(24, 75);
  std::string typed = "abcdefgh";  // "abcdef" fills 75..80, "gh" scrolls onto a new row 24
  // The backspaces remove h and g from the new row, then f from column 80 of the row above, now
  // row 23, where Z takes its place.
  typed += "\b\b\bZ\r";
  g.scripted.setKeys(keysOf(typed));
  const Answer answer = g.surface.readLine("", false, AnswerKind::text);
  EXPECT_EQ(answer.text, "abcdeZ");
  EXPECT_EQ(shadowText(g.surface, 0, 23, 75), "abcdeZ");
  EXPECT_EQ(shadowText(g.surface, 0, 24), "");
}

TEST(ReadLineGraphics, ARefusedQuotedTextAndTheSameTextAccepted) {
  GraphicsSurface g;
  // The bare comma gets the first line refused; the quotes let the same text through on the
  // second.
  g.scripted.setKeys(keysOf("yagi,2\r\"yagi,2\"\r"));
  const Answer answer = g.surface.readLine("File", true, AnswerKind::text);
  EXPECT_EQ(answer.text, "yagi,2");
  EXPECT_EQ(shadowText(g.surface, 0, 2), "Redo from start");
}

TEST(ReadLineGraphics, ExhaustedScriptClosesTheInput) {
  GraphicsSurface g;
  g.scripted.setKeys(keysOf("12"));
  try {
    g.surface.readLine("", false, AnswerKind::number);
    FAIL() << "no InputClosed";
  } catch (const InputClosed& closed) {
    EXPECT_EQ(closed.status, 0);
  }
}

// Tab at a prompt: the part every fitting name shares is typed in; several names are listed below and the prompt
// and the answer so far written again under them; without a completer Tab is ignored as other control keys are.
TEST(ReadLineGraphics, TabCompletesTheNameAndListsTheNamesThatFit) {
  GraphicsSurface g;
  std::vector<std::string> asked;
  g.surface.setFileCompleter([&asked](std::string_view typed) {
    asked.emplace_back(typed);
    // The completer returns only what is to be added, "gi" after "ya", not the whole name; the
    // second member holds the names to list.
    if (typed == "ya") return FileCompletion{"gi", {"yagi.plt", "yagi2.plt"}};
    if (typed == "yagi.") return FileCompletion{"plt", {}};
    return FileCompletion{};
  });
  g.surface.moveCursor(5, 1);
  // The first Tab makes "yagi" and lists two names on row 6, so the prompt moves to row 7. The
  // second adds "plt" after the point. The third finds nothing for "yagi.pltq" and changes
  // nothing, and the backspace removes the q.
  g.scripted.setKeys(keysOf("ya\t.\tq\t\b\r"));
  const Answer answer = g.surface.readLine("File", true, AnswerKind::text);
  EXPECT_EQ(answer.text, "yagi.plt");
  EXPECT_EQ(asked, (std::vector<std::string>{"ya", "yagi.", "yagi.pltq"}));
  EXPECT_EQ(shadowText(g.surface, 0, 5), "File? yagi");
  EXPECT_EQ(shadowText(g.surface, 0, 6), "yagi.plt   yagi2.plt");
  EXPECT_EQ(shadowText(g.surface, 0, 7), "File? yagi.plt");
  EXPECT_EQ(g.surface.cursorRow(), 8);

  GraphicsSurface plain;
  plain.scripted.setKeys(keysOf("a\tb\r"));
  EXPECT_EQ(plain.surface.readLine("", false, AnswerKind::text).text, "ab");
}

// The driver is told when a prompt on the page reads its answer and when it stops, however it stops (a front end
// with a line field of its own takes the answer there).
TEST(ReadLineGraphics, TheDriverKnowsWhileTheAnswerIsRead) {
  GraphicsSurface g;
  g.scripted.setKeys(keysOf("x\r7\r"));
  EXPECT_EQ(g.surface.readLine("", false, AnswerKind::number).number, 7.0f);
  EXPECT_EQ(g.driver.readings, (std::vector<bool>{true, false, true, false}));  // "Redo from start" asks again
  g.driver.readings.clear();
  // The script is used up by now, so this prompt ends by exception, and the driver must still be
  // told that reading stopped.
  EXPECT_THROW(g.surface.readLine("", false, AnswerKind::number), InputClosed);
  EXPECT_EQ(g.driver.readings, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace lobeview::testing
