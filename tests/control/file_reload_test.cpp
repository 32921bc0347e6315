// Reading the antennas' files again when the watch says they changed: the antenna on display stays, every page shows
// its antenna's new data in the view it had, relative gain follows the new peaks, and a file that no longer reads
// keeps its pattern.
#include "control/file_reload.h"

#include <gtest/gtest.h>

#include <fstream>

#include "control/command_loop.h"
#include "control/startup.h"
#include "control/viewer_fixture.h"

namespace lobeview::testing {
namespace {

class FileReloadTest : public ViewerTest {
 protected:
  ScriptedWatch watch;
  std::vector<std::string> errors;
  void SetUp() override {
    ViewerTest::SetUp();
    followFilesOnDisk(v, watch, driver);
    v.writeError = [this](const std::string& line) { errors.push_back(line); };
  }
};

TEST_F(FileReloadTest, ChangedFileIsReadAgainAndBothPagesRedrawnTheViewKept) {
  const std::string first = writePlot("first", 7.5f), second = writePlot("second", 5.0f);
  start(first);
  script(typed(second));
  press("A");
  press("N");  // the second, weaker, lowered by 2.5 dB and shown
  press("P");
  watchAntennaFiles(v);
  ASSERT_EQ(watch.watched, (std::vector<std::string>{first + ".plt", second + ".plt"}));
  ASSERT_EQ(v.view.showingSecond, kTrue);

  writePlot("second", 9.0f);  // now the stronger
  watch.changed = {second + ".plt"};
  ASSERT_TRUE(reloadChangedFiles(v));
  EXPECT_EQ(v.second.azimuthPeakDb, 9.0f);
  EXPECT_EQ(v.view.showingSecond, kTrue) << "the antenna on display stays";
  EXPECT_EQ(v.view.polarPlot, kFalse) << "the view is kept";
  EXPECT_EQ(v.view.azimuthOffsetDb[0], 1.5f);
  EXPECT_EQ(v.view.azimuthOffsetDb[1], 0.0f);

  // The pages are those of the same keys pressed on the new files.
  const PageBytes page0 = v.surface.page(0), page1 = v.surface.page(1);
  StringConsole otherConsole;
  NullDriver otherDriver;
  ScriptedDriver otherScript{&otherDriver, {}};
  Viewer fresh{otherConsole};
  fresh.surface.attachDriver(&otherScript);
  startToFirstPlot(fresh, first);
  otherScript.setKeys(typed(second));
  for (const char* key : {"A", "N", "P"}) dispatchKey(fresh, key);
  EXPECT_TRUE(fresh.surface.page(0) == page0) << "the first antenna's page";
  EXPECT_TRUE(fresh.surface.page(1) == page1) << "the second antenna's page";
  EXPECT_TRUE(errors.empty());
}

TEST_F(FileReloadTest, FileThatNoLongerReadsKeepsThePatternAndSaysWhy) {
  const std::string first = writePlot("first", 7.5f);
  start(first);
  const PageBytes before = v.surface.page(0);
  const int compositions = v.compositionCount;
  std::ofstream(first + ".plt", std::ios::binary) << "first\r\nonly a header\r\n";
  watch.changed = {first + ".plt"};
  EXPECT_FALSE(reloadChangedFiles(v));
  EXPECT_EQ(v.first.azimuthPeakDb, 7.5f);
  EXPECT_EQ(v.compositionCount, compositions);
  EXPECT_TRUE(v.surface.page(0) == before);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind(first + ".plt:", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("(the pattern shown is kept)"), std::string::npos) << errors[0];
  // Said to the driver too (the window's title, the terminal's last row), and taken away once the file reads again.
  EXPECT_EQ(driver.notes, errors);
  writePlot("first", 6.0f);
  watch.changed = {first + ".plt"};
  EXPECT_TRUE(reloadChangedFiles(v));
  EXPECT_EQ(driver.notes, (std::vector<std::string>{errors[0], ""}));
}

}  // namespace
}  // namespace lobeview::testing
