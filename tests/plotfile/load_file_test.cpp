// loadPlotFile on disk: the file name a reply names, which files open, and what each failure writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "control/viewer.h"
#include "plotfile/loader.h"
#include "plotfile/plotfile_fixture.h"

namespace lobeview {
namespace {

using namespace std::string_literals;
using testing::PlotSource;
using testing::writeFile;

struct NameCase {
  const char* name;
  const char* reply;
  const char* fileName;
  bool quietExit;
};

class DerivePlotFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DerivePlotFileName, TakesTheBaseNameAndAddsPlt) {
  const NameCase& c = GetParam();
  const PlotFileName name = derivePlotFileName(c.reply);
  EXPECT_EQ(name.fileName, c.fileName);
  EXPECT_EQ(name.quietExit, c.quietExit);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DerivePlotFileName,
    ::testing::Values(NameCase{"Bare", "yagi", "yagi.plt", false},
                      NameCase{"OtherExtension", "yagi.dat", "yagi.plt", false},
                      NameCase{"OwnExtension", "yagi.plt", "yagi.plt", false},
                      NameCase{"CommaAsksForQuiet", "yagi,q", "yagi.plt", true},
                      NameCase{"CommaAfterTheDotIsNotSeen", "yagi.x,y", "yagi.plt", false},
                      NameCase{"LeadingDotGivesAnEmptyBase", ".yagi", ".plt", false},
                      NameCase{"LeadingParentStep", "../data/yagi", "../data/yagi.plt", false},
                      NameCase{"CurrentDirectoryStep", "./yagi.dat", "./yagi.plt", false},
                      NameCase{"DottedDirectory", "~/ant.v2/yagi", "~/ant.v2/yagi.plt", false},
                      NameCase{"DotInTheLastComponentOnly", "ant.v2/yagi.x.y", "ant.v2/yagi.plt", false},
                      NameCase{"LeadingDotInTheLastComponent", "ant.v2/.yagi", "ant.v2/.plt", false},
                      NameCase{"CommaEndsTheScanBeforeADirectory", "a/b,c/d.e", "a/b.plt", true},
                      NameCase{"QuietInADottedDirectory", "ant.v2/yagi,q", "ant.v2/yagi.plt", true},
                      NameCase{"BlanksStay", " my yagi ", " my yagi .plt", false},
                      NameCase{"Empty", "", ".plt", false}),
    [](const auto& info) { return std::string(info.param.name); });

class LoadPlotFile : public testing::TempDirTest {
 protected:
  // A record that shows whether a load touched it.
  void markWorking() {
    v.working = AntennaPlot{};
    v.working.headerLine1 = "untouched";
    v.working.azimuthGain.fill(-1.5f);
  }
  void expectWorkingUntouched() {
    EXPECT_EQ(v.working.headerLine1, "untouched");
    EXPECT_EQ(v.working.azimuthGain[1], -1.5f);
  }
  static std::string titled(const std::string& title) {
    PlotSource s;
    s.header1 = title;
    return s.text();
  }
};

TEST_F(LoadPlotFile, RepliesOpenTheFileTheyName) {
  writeFile("yagi.plt", titled("yagi here"));
  std::filesystem::create_directory("ant.v2");
  writeFile("ant.v2/yagi.plt", titled("yagi in ant.v2"));
  const struct {
    const char* reply;
    const char* title;
    std::int16_t quietExit;
  } cases[] = {
      {"yagi", "yagi here", 0},           {"yagi.dat", "yagi here", 0},
      {"yagi.plt", "yagi here", 0},       {"yagi.x,y", "yagi here", 0},
      {"./yagi", "yagi here", 0},         {"ant.v2/yagi", "yagi in ant.v2", 0},
      {"./ant.v2/yagi.dat", "yagi in ant.v2", 0},
      {"yagi,q", "yagi here", 1},  // last: the quiet exit is never cleared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    markWorking();
    ASSERT_EQ(loadPlotFile(v, c.reply), LoadResult::loaded);
    EXPECT_EQ(v.working.headerLine1, c.title);
    EXPECT_EQ(v.view.quietExit, c.quietExit);
    EXPECT_EQ(console.output, "");
  }
  EXPECT_EQ(v.loadedFileName, "yagi.plt");
  const std::string absolute = dir + "/ant.v2/yagi";
  ASSERT_EQ(loadPlotFile(v, absolute), LoadResult::loaded);
  EXPECT_EQ(v.working.headerLine1, "yagi in ant.v2");
}

TEST_F(LoadPlotFile, TheNameAsGivenComesBeforeTheOldRule) {
  for (const char* name : {"fan_7.1.plt", "fan_7.plt", "yagi.v2.plt", "Yagi.PLT", "Loop.PLT", "dipole.plt"})
    writeFile(name, titled(name));
  const struct {
    const char* reply;
    const char* fileName;  // the file that opens
    std::int16_t quietExit;
  } cases[] = {
      {"fan_7.1.plt", "fan_7.1.plt", 0},  // the name itself
      {"fan_7.1", "fan_7.1.plt", 0},      // with ".plt" appended
      {"fan_7.x", "fan_7.plt", 0},        // the old rule
      {"yagi.v2.plt", "yagi.v2.plt", 0},  // not Yagi.PLT by the old rule's letter-case fallback
      {"yagi.v2", "yagi.v2.plt", 0},
      {"yagi", "Yagi.PLT", 0},            // the old rule in another letter case
      {"yagi.dat", "Yagi.PLT", 0},
      {"Loop.PLT", "Loop.PLT", 0},        // the extension in any letter case
      {"dipole.dat", "dipole.plt", 0},
      {"fan_7.1,q", "fan_7.1.plt", 0},    // the text before the comma; a "." before the comma: not quiet
      {"dipole,q", "dipole.plt", 1},      // last: the quiet exit is never cleared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    markWorking();
    ASSERT_EQ(loadPlotFile(v, c.reply), LoadResult::loaded);
    EXPECT_EQ(v.working.headerLine1, c.fileName);
    EXPECT_EQ(v.loadedFileName, c.fileName);
    EXPECT_EQ(v.view.quietExit, c.quietExit);
  }
}

TEST_F(LoadPlotFile, EachDirectoryIsReadOnceForTheLetterCaseFallback) {
  writeFile("Yagi.PLT", titled("yagi"));
  std::filesystem::create_directory("sub");
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(loadPlotFile(v, "missing" + std::to_string(i)), LoadResult::notFound);
    EXPECT_EQ(loadPlotFile(v, "sub/missing" + std::to_string(i)), LoadResult::notFound);
  }
  ASSERT_EQ(loadPlotFile(v, "yagi"), LoadResult::loaded);
  EXPECT_EQ(v.working.headerLine1, "yagi");
  EXPECT_EQ(v.finder.directoriesRead(), 2u);
}

TEST_F(LoadPlotFile, LetterCaseIsIgnoredWhenTheExactNameIsMissing) {
  writeFile("YAGI.PLT", titled("upper"));
  ASSERT_EQ(loadPlotFile(v, "yagi"), LoadResult::loaded);
  EXPECT_EQ(v.working.headerLine1, "upper");

  writeFile("Yagi.plt", titled("mixed"));  // "YAGI.PLT" comes first in byte order
  ASSERT_EQ(loadPlotFile(v, "yagi"), LoadResult::loaded);
  EXPECT_EQ(v.working.headerLine1, "upper");

  writeFile("yagi.plt", titled("exact"));
  ASSERT_EQ(loadPlotFile(v, "yagi"), LoadResult::loaded);
  EXPECT_EQ(v.working.headerLine1, "exact");

  std::filesystem::create_directory("sub");
  writeFile("sub/Dipole.Plt", titled("in sub"));
  ASSERT_EQ(loadPlotFile(v, "sub/DIPOLE"), LoadResult::loaded);
  EXPECT_EQ(v.working.headerLine1, "in sub");
  EXPECT_EQ(console.output, "");
}

TEST_F(LoadPlotFile, OpenFailuresAreFileNotFoundAndLeaveTheRecord) {
  std::filesystem::create_directory("folder.plt");
  ASSERT_EQ(::mkfifo("pipe.plt", 0600), 0);  // opening it for reading would wait for a writer
  ASSERT_EQ(::symlink("nowhere.plt", "dangling.plt"), 0);
  writeFile("yagi.plt", titled("yagi"));
  writeFile("Upper.plt", titled("upper"));
  std::filesystem::create_directory("CASE.PLT");  // a directory found by its letter case is not a plot file
  const std::string cases[] = {"missing", "folder", "pipe", "dangling", ".yagi", "yagi\0x"s, "nodir/yagi",
                               "case", "yagi/"};
  for (const std::string& reply : cases) {
    SCOPED_TRACE(reply);
    markWorking();
    console.output.clear();
    EXPECT_EQ(loadPlotFile(v, reply), LoadResult::notFound);
    EXPECT_EQ(console.output, "File not found\n");
    expectWorkingUntouched();
  }
  EXPECT_EQ(v.view.quietExit, 0);
  EXPECT_EQ(loadPlotFile(v, "missing,q"), LoadResult::notFound);
  EXPECT_EQ(v.view.quietExit, 1);  // set whatever the outcome
}

TEST_F(LoadPlotFile, ReadFailureEndsTheRunWithStatusOne) {
  std::string text = PlotSource{}.text();
  writeFile("short.plt", text.substr(0, text.size() / 3));
  markWorking();
  try {
    loadPlotFile(v, "short");
    FAIL() << "a truncated file must end the run";
  } catch (const ExitRun& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(console.output, "<clear>Error in plot file\n \n" + v.banner + "\n");
}

TEST_F(LoadPlotFile, ReadFailureWritesTheMessageBrightAndNoBannerWhenQuiet) {
  writeFile("empty.plt", "");
  console.recordColours = true;
  EXPECT_THROW(loadPlotFile(v, "empty,q"), ExitRun);
  EXPECT_EQ(console.output, "<clear><bright>Error in plot file\n \n<normal>");
}

TEST_F(LoadPlotFile, FileNotFoundGoesToTheShownGraphicsPage) {
  testing::NullDriver driver;
  v.surface.attachDriver(&driver);
  v.surface.enterGraphicsMode(1, 1);
  v.surface.moveCursor(6, 1);
  EXPECT_EQ(loadPlotFile(v, "missing"), LoadResult::notFound);
  const TextShadow& shadow = v.surface.textShadow(1);
  EXPECT_EQ(std::string(shadow.begin() + 5 * kTextColumns, shadow.begin() + 5 * kTextColumns + 14), "File not found");
  EXPECT_EQ(v.surface.cursorRow(), 7);
}

TEST_F(LoadPlotFile, ReadFailureInGraphicsModeRestoresTheTextScreenFirst) {
  testing::NullDriver driver;
  v.surface.attachDriver(&driver);
  v.surface.enterGraphicsMode(1, 1);
  writeFile("bad.plt", "only\r\ntwo lines\r\n");
  EXPECT_THROW(loadPlotFile(v, "bad"), ExitRun);
  EXPECT_FALSE(v.surface.inGraphicsMode());
  EXPECT_EQ(console.output, "<clear>Error in plot file\n \n" + v.banner + "\n");
}

}  // namespace
}  // namespace lobeview
