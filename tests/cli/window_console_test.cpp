// The text screen in the window: started with no file named, the first prompt is asked in the plot's window, typed
// and completed there as the graphics mode's prompts are; the plot then takes the same window, and the exit's text
// goes to the terminal.
#include "pldriver/window_console.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "control/startup.h"
#include "control/viewer.h"
#include "display/display_fixture.h"
#include "import/pattern_input.h"
#include "plotfile/chooser.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::StringConsole;

// A window that hands out the keys it was given, one at a time, then reports that it was closed, and keeps every
// page it was shown.
class KeyedWindow : public PlotDriver {
 public:
  std::deque<std::string> keys;
  std::vector<PageBytes> shown;
  std::string title;
  int opened = 0;

  bool open(std::string_view t) override {
    title = t;
    ++opened;
    return true;
  }
  void close() override {}
  void present(const PageBytes& page) override { shown.push_back(page); }
  DriverKey pollKey() override {
    if (keys.empty()) return {KeyStatus::quit, {}};
    std::string key = keys.front();
    keys.pop_front();
    return {KeyStatus::key, key};
  }
  void waitForInput(int) override {}
  void setTitle(std::string_view t) override { title = t; }
  void type(std::string_view text) {
    for (const char c : text) keys.emplace_back(1, c);
  }
};

FileCompletion completeOpenable(std::string_view typed) {
  ConvertedInput openable;
  openable.headBytes = kPatternHeadBytes;
  openable.recognise = isPatternFile;
  return completeFileName(typed, &openable);
}

TEST(WindowTextConsole, TheFirstPromptIsTypedAndCompletedInTheWindowThatThenShowsThePlot) {
  testing::ScratchWorkingDirectory here;
  for (const char* name : {"yagi3_20m_fs.plt", "yagi3_20m_fs.nec"})
    std::filesystem::copy_file(testing::sourcePath(std::string("examples/") + name), name);
  const std::string prompt = "Enter plot filename [or <Enter> to list plot files]: ";

  KeyedWindow window;
  StringConsole terminal;
  WindowTextConsole text(window, terminal, "lobeview - here", completeOpenable);
  window.type("yagi\tp\t\r");  // "yagi" Tab: "3_20m_fs." and the two names; "p" Tab: "lt"
  Viewer v(text);
  FrontEnd frontEnd;
  frontEnd.driver = &window;
  attachFrontEnd(v, std::move(frontEnd));
  EXPECT_EQ(runViewer(v, std::vector<std::string>{}), 0);  // the keys run out at the plot: the window closed

  // The text screen as a graphics page shows the same prompt and keys.
  testing::GraphicsSurface expected;
  expected.surface.setFileCompleter(completeOpenable);
  expected.surface.printText("", true);
  expected.scripted.setKeys({"y", "a", "g", "i", "\t", "p", "\t"});
  EXPECT_THROW(expected.surface.readLine(prompt, false, AnswerKind::text), InputClosed);
  EXPECT_EQ(testing::shadowText(expected.surface, 0, 3), "yagi3_20m_fs.nec  yagi3_20m_fs.plt");
  EXPECT_EQ(testing::shadowText(expected.surface, 0, 4), prompt + "yagi3_20m_fs.plt_");
  ASSERT_GE(window.shown.size(), 3u);
  EXPECT_EQ(window.shown[window.shown.size() - 2], expected.surface.page(0)) << "the text screen before Enter";
  EXPECT_EQ(window.opened, 2) << "opened for the text screen, taken over by the graphics mode";

  // Then the plot, in the same window, as a run with the file named shows it.
  KeyedWindow named;
  StringConsole namedTerminal;
  Viewer reference(namedTerminal);
  FrontEnd referenceEnd;
  referenceEnd.driver = &named;
  attachFrontEnd(reference, std::move(referenceEnd));
  EXPECT_EQ(runViewer(reference, std::vector<std::string>{"yagi3_20m_fs.plt"}), 0);
  EXPECT_EQ(window.shown.back(), named.shown.back());
  EXPECT_EQ(window.title, named.title);
  // Nothing of the text screen reached the terminal; the end of the run did.
  EXPECT_EQ(terminal.output, namedTerminal.output);
}

// A run that ends at the window's text screen (the quit answer, the window closed) ends as every run: the banner
// on the terminal.
TEST(WindowTextConsole, ARunEndedAtTheWindowsPromptWritesItsBannerOnTheTerminal) {
  for (const char* typed : {"\ry\r", "nosuch"}) {  // an empty directory's quit question; the window closed
    SCOPED_TRACE(typed);
    testing::ScratchWorkingDirectory here;
    KeyedWindow window;
    StringConsole terminal;
    WindowTextConsole text(window, terminal, "lobeview - here", completeOpenable);
    window.type(typed);
    Viewer v(text);
    FrontEnd frontEnd;
    frontEnd.driver = &window;
    attachFrontEnd(v, std::move(frontEnd));
    EXPECT_EQ(runViewer(v, std::vector<std::string>{}), 0);
    EXPECT_EQ(terminal.output, "<clear>" + v.banner + "\n");
    EXPECT_EQ(window.opened, 1);
  }
}

// A window that cannot be opened leaves the prompt to the terminal, written there again.
TEST(WindowTextConsole, WithoutAWindowTheTerminalAsks) {
  testing::NullDriver window;
  window.available = false;
  StringConsole terminal;
  terminal.input = {"x"};
  WindowTextConsole text(window, terminal, "lobeview - here", {});
  DisplaySurface surface(text);
  surface.printText("", true);
  EXPECT_EQ(surface.readLine("Name: ", false, AnswerKind::text).text, "x");
  EXPECT_EQ(terminal.output, "Name: \n");
}

}  // namespace
}  // namespace lobeview
