// The key script as a driver over another: its keys first, the end action once, everything else passed on.
#include "display/scripted_driver.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace lobeview::testing {
namespace {

// A live driver that records what it is asked and has a queue of keys of its own.
class RecordingDriver : public NullDriver {
 public:
  // pollKey takes these from the front; once none are left it returns a default DriverKey, which
  // the first test reads as KeyStatus::none.
  std::deque<std::string> keys;
  // Filled in call order. present and close are not overridden, so they leave no entry.
  std::vector<std::string> calls;

  bool open(std::string_view title) override {
    calls.push_back("open " + std::string(title));
    return NullDriver::open(title);
  }
  DriverKey pollKey() override {
    // Logged before the queue is looked at, so a poll that finds no key counts too.
    calls.emplace_back("poll");
    if (keys.empty()) return {};
    std::string key = keys.front();
    keys.pop_front();
    return {KeyStatus::key, key};
  }
  void waitForInput(int) override { calls.emplace_back("wait"); }
  void leavingGraphicsMode() override { calls.emplace_back("leaving"); }
  std::string failureReason() const override { return "no screen here"; }
};

TEST(ScriptedDriver, ScriptKeysComeFirstThenTheEndActionOnceThenTheLiveKeys) {
  RecordingDriver live;
  live.keys = {"x"};
  int ended = 0;
  // The explicit length 2 keeps the leading zero byte; built from the bare literal, the string
  // would end before it and be empty.
  ScriptedDriver scripted(&live, {"A", std::string("\0;", 2)}, [&] { ++ended; });
  ASSERT_TRUE(scripted.open("lobeview - test"));

  EXPECT_EQ(scripted.pollKey().key, "A");
  scripted.waitForInput(10);  // a script key is pending: no wait
  EXPECT_EQ(scripted.pollKey().key, std::string("\0;", 2));
  EXPECT_EQ(ended, 0);
  // The script has run out, so this one poll both runs the end action and fetches the live
  // driver's "x".
  const DriverKey live1 = scripted.pollKey();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(live1.status, KeyStatus::key);
  EXPECT_EQ(live1.key, "x");
  EXPECT_EQ(scripted.pollKey().status, KeyStatus::none);
  scripted.waitForInput(10);
  scripted.leavingGraphicsMode();
  EXPECT_EQ(ended, 1);
  // Neither the two script keys nor the first wait reached the live driver. The two polls are the
  // one that returned "x" and the one that found its queue empty.
  EXPECT_EQ(live.calls, (std::vector<std::string>{"open lobeview - test", "poll", "poll", "wait", "leaving"}));
}

TEST(ScriptedDriver, LeavingBeforeTheScriptRunsOutRunsTheEndAction) {
  RecordingDriver live;
  int ended = 0;
  // Only "P" is polled below, so "L" is still pending when graphics mode is left.
  ScriptedDriver scripted(&live, {"P", "L"}, [&] { ++ended; });
  EXPECT_EQ(scripted.pollKey().key, "P");
  scripted.leavingGraphicsMode();
  EXPECT_EQ(ended, 1);
  // An explicit end after the action has already run must not run it again.
  scripted.endScript();
  EXPECT_EQ(ended, 1);
  PageBytes page{};
  page[0] = 0x80;
  scripted.present(page);
  EXPECT_EQ(live.presents, 1);
  EXPECT_EQ(live.lastPresented, page);
  EXPECT_EQ(scripted.failureReason(), "no screen here");
}

TEST(ScriptedDriver, WithoutALiveDriverThereIsNoGraphicsAndTheScriptEndsInQuit) {
  int ended = 0;
  ScriptedDriver scripted(nullptr, {"A"}, [&] { ++ended; });
  EXPECT_FALSE(scripted.open("lobeview"));
  EXPECT_EQ(scripted.failureReason(), "");
  EXPECT_EQ(scripted.pollKey().key, "A");
  // With no live driver to ask, the poll after the last script key reports quit rather than none,
  // and still runs the end action.
  EXPECT_EQ(scripted.pollKey().status, KeyStatus::quit);
  EXPECT_EQ(ended, 1);
  scripted.close();  // nothing to close
}

}  // namespace
}  // namespace lobeview::testing
