// The prompts' line editor: Tab completion of the names the file prompt takes, and the editor itself in a real
// terminal (tmux), with cursor keys, history and Tab typed as a person types them; piped prompts are the other
// tests' business and stay as they were.
#include "pldriver/line_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/child_process.h"
#include "control/viewer.h"
#include "import/pattern_input.h"
#include "plotfile/chooser.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using namespace std::chrono_literals;
using testing::ChildResult;
using testing::ChildSpec;
using testing::ScratchWorkingDirectory;
using testing::writeFile;

const std::string kNecBanner = "\n\n   |  NUMERICAL ELECTROMAGNETICS CODE (nec2c) |\n";

// Tab offers what the prompt opens: plot files and every pattern file the import room recognises (nec2c output,
// decks, the other formats), and directories.
TEST(FileCompletion, OffersDirectoriesAndEveryFileThePromptOpens) {
  ScratchWorkingDirectory here;
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory("dipoles");
  writeFile("dipole.plt", "x");
  writeFile("DIPOLE2.PLT", "x");
  writeFile("dip.out", kNecBanner + "more of the run\n");
  writeFile("dip.nec",
            "CM a deck\nCE\nGW 1 11 0 -5 10 0 5 10 0.001\nGE 0\nEX 0 1 6 0 1 0\nFR 0 1 0 0 14.1 0\n"
            "RP 0 1 91 1000 90 0 0 2\nEN\n");
  writeFile("dip.nsma", "REVNUM:,TIA/EIA-804-B\nNUPOIN:,360\n");
  writeFile("dip.notes", "notes on the dipole, which no reader takes\n");
  writeFile("dipole.txt", "notes");
  writeFile(".hidden.plt", "x");
  writeFile("sub/yagi.plt", "x");
  writeFile("sub/yagi.out", kNecBanner);

  struct Case {
    const char* typed;
    std::string insert;
    std::vector<std::string> candidates;
  };
  const std::vector<Case> cases = {
      {"di", "p", {"dip.nec", "dip.nsma", "dip.out", "dipole.plt", "dipoles/"}},  // the common part, the list
      {"dipole.", "plt", {}},                                                     // one fits: the rest of it
      {"dipoles", "/", {}},                                                       // a directory gets its slash
      {"DI", "POLE2.PLT", {}},                                                    // letter case as typed
      {"su", "b/", {}},
      {"sub/y", "agi.", {"yagi.out", "yagi.plt"}},  // inside a directory
      {"\"sub/yagi.p", "lt", {}},                   // the quote of a name with a comma is left alone
      {"dip.ne", "c", {}},                          // a deck opens: nec2c runs it
      {"dip.ns", "ma", {}},                         // an NSMA pattern opens
      {"dipole.t", "", {}},                         // any other file does not
      {"dip.no", "", {}},
      {"", "", {"DIPOLE2.PLT", "dip.nec", "dip.nsma", "dip.out", "dipole.plt", "dipoles/", "sub/"}},  // not hidden
      {".h", "idden.plt", {}},
      {"nowhere/x", "", {}},
  };
  for (const Case& c : cases) {
    ConvertedInput openable;
    openable.headBytes = kPatternHeadBytes;
    openable.recognise = isPatternFile;
    const FileCompletion got = completeFileName(c.typed, &openable);
    EXPECT_EQ(got.insert, c.insert) << c.typed;
    EXPECT_EQ(got.candidates, c.candidates) << c.typed;
  }
}

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  }
  return {};
}

// A tmux server of the test's own (its own socket, no configuration) running one command in a 100 x 30 pane.
class TmuxPane {
 public:
  TmuxPane(std::string tmux, const std::string& socketDir, const std::string& command)
      : tmux_(std::move(tmux)), socket_(socketDir + "/tmux.socket") {
    started_ = run({"new-session", "-d", "-x", "100", "-y", "30", command}).status == 0;
  }
  ~TmuxPane() { run({"kill-server"}); }
  bool started() const { return started_; }

  void sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "0"};
    args.insert(args.end(), keys.begin(), keys.end());
    run(args);
  }
  std::string screen() { return run({"capture-pane", "-p", "-t", "0"}).out; }

  // Polls the screen until it satisfies the predicate or the deadline passes; the last screen either way.
  std::string waitFor(const std::function<bool(const std::string&)>& ready) {
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      shown = screen();
      if (ready(shown)) break;
      std::this_thread::sleep_for(50ms);
    }
    return shown;
  }
  std::string waitForText(const std::string& text) {
    return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

 private:
  ChildResult run(std::vector<std::string> args) {
    ChildSpec launch;
    launch.argv = {tmux_, "-S", socket_, "-f", "/dev/null"};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.environment["TMUX"] = std::nullopt;
    launch.timeout = 15s;
    return testing::runChild(launch);
  }
  std::string tmux_;
  std::string socket_;
  bool started_ = false;
};

// The lines of a screen, trailing blanks and empty lines at the end left out.
std::vector<std::string> linesOf(const std::string& screen) {
  std::vector<std::string> lines;
  std::stringstream in(screen);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string lastLine(const std::string& screen) {
  const std::vector<std::string> lines = linesOf(screen);
  return lines.empty() ? std::string() : lines.back();
}

TEST(LineEditorInTmux, TabCursorKeysAndHistoryAtTheFilePrompt) {
  const std::string tmux = findProgram("tmux");
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
  testing::ScratchDirectory dir;
  for (const char* name : {"yagi3_20m_fs.plt", "yagi2_10m_fs_az.plt"})
    std::filesystem::copy_file(testing::sourcePath(std::string("examples/") + name), dir.file(name));
  // HOME is the scratch directory: no ~/.editrc of the machine's user changes the keys.
  const std::string command = "cd '" + dir.path() + "' && HOME='" + dir.path() + "' " + LOBEVIEW_BINARY +
                              " --driver=headless --keys={Esc}; echo \"status $?\" > ended; sleep 60";
  TmuxPane pane(tmux, dir.path(), command);
  ASSERT_TRUE(pane.started());
  const std::string prompt = "Enter plot filename [or <Enter> to list plot files]: ";
  // (tmux leaves out the blanks at the ends of lines.)
  const std::string bare = prompt.substr(0, prompt.size() - 1);
  ASSERT_EQ(lastLine(pane.waitFor([&](const std::string& s) { return lastLine(s) == bare; })), bare);

  // Tab after "ya": the common part of the two plot files, and both listed under the line, which comes back.
  pane.sendKeys({"ya", "Tab"});
  std::string shown = pane.waitFor([&](const std::string& s) { return lastLine(s) == prompt + "yagi"; });
  std::vector<std::string> lines = linesOf(shown);
  ASSERT_EQ(lastLine(shown), prompt + "yagi") << shown;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "yagi2_10m_fs_az.plt  yagi3_20m_fs.plt") << shown;

  // One more letter, and Tab completes the name.
  pane.sendKeys({"3", "Tab"});
  shown = pane.waitFor([&](const std::string& s) { return lastLine(s) == prompt + "yagi3_20m_fs.plt"; });
  ASSERT_EQ(lastLine(shown), prompt + "yagi3_20m_fs.plt") << shown;

  // Cursor keys edit inside the line: Home, a letter, two steps right, Backspace; Enter gives the edited name.
  pane.sendKeys({"Home", "X", "Right", "Right", "BSpace", "Enter"});
  shown = pane.waitForText("File not found");
  lines = linesOf(shown);
  ASSERT_GE(lines.size(), 3u) << shown;
  EXPECT_EQ(lines[lines.size() - 3], prompt + "Xygi3_20m_fs.plt") << shown;
  EXPECT_EQ(lines[lines.size() - 2], "File not found") << shown;

  // Up brings back the answer given before; Delete and typing mend it, and the viewer takes the file.
  pane.sendKeys({"Up"});
  shown = pane.waitFor([&](const std::string& s) { return lastLine(s) == prompt + "Xygi3_20m_fs.plt"; });
  ASSERT_EQ(lastLine(shown), prompt + "Xygi3_20m_fs.plt") << shown;
  pane.sendKeys({"Home", "DC", "DC", "ya", "Enter"});

  // The key script's Esc ends the run: the screen is cleared for the banner.
  testing::StringConsole console;
  const std::string banner = Viewer(console).banner;
  shown = pane.waitFor([&](const std::string& s) { return !linesOf(s).empty() && linesOf(s).front() == banner; });
  EXPECT_EQ(linesOf(shown), std::vector<std::string>{banner}) << shown;
  std::string ended;
  for (int i = 0; i < 400 && (ended = testing::readFileBytes(dir.file("ended"))).empty(); ++i)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ended, "status 0\n");
}

// Where libedit cannot be loaded, the prompt on a terminal reads a plain line, as the terminal itself edits it.
TEST(LineEditorInTmux, WithoutLibeditThePromptReadsAPlainLine) {
  const std::string tmux = findProgram("tmux");
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
  testing::ScratchDirectory dir;
  std::filesystem::copy_file(testing::sourcePath("examples/yagi3_20m_fs.plt"), dir.file("yagi3_20m_fs.plt"));
  std::filesystem::create_directory(dir.file("lib"));
  writeFile(dir.file("lib/libedit.so.2"), "not a shared library\n");
  const std::string command = "cd '" + dir.path() + "' && LD_LIBRARY_PATH='" + dir.file("lib") + "' " +
                              LOBEVIEW_BINARY +
                              " --driver=headless --keys={Esc} 2> said; echo \"status $?\" > ended;"
                              " sleep 60";
  TmuxPane pane(tmux, dir.path(), command);
  ASSERT_TRUE(pane.started());
  const std::string bare = "Enter plot filename [or <Enter> to list plot files]:";
  ASSERT_EQ(lastLine(pane.waitFor([&](const std::string& s) { return lastLine(s) == bare; })), bare);
  // The terminal's own line editing: Backspace takes back the stray letter before Enter sends the line.
  pane.sendKeys({"yagi3_20m_fsq", "BSpace", "Enter"});
  std::string ended;
  for (int i = 0; i < 400 && (ended = testing::readFileBytes(dir.file("ended"))).empty(); ++i)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ended, "status 0\n") << pane.screen();
  EXPECT_EQ(testing::readFileBytes(dir.file("said")), "");
}

}  // namespace
}  // namespace lobeview
