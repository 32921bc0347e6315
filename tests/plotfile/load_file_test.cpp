// loadPlotFile on disk: the file name a reply names, which files open, and what each failure writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/startup.h"
#include "control/viewer.h"
#include "plotfile/loader.h"
#include "plotfile/plotfile_fixture.h"

namespace lobeview {
namespace {

using namespace std::string_literals;
using testing::PlotSource;
using testing::writeFile;

// `name` becomes the test's suffix, `reply` is what the user types. Deriving the name works on the
// text alone, so these cases need no files on disk.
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

// In "ant.v2/yagi,q" the dot belongs to a directory and stays, and the comma then ends the name
// and asks for the quiet exit: "ant.v2/yagi.plt", quiet. In "yagi.x,y" the dot of the last
// component has already ended the name, so the comma has no effect.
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
    testing::CaseName());

class LoadPlotFile : public testing::TempDirTest {
 protected:
  // Loads into the working record as the viewer does, noting the quiet exit and the file name.
  LoadOutcome load(std::string_view reply) {
    const LoadResult result = loadPlotFile(v.finder, reply, v.working);
    // Set but not cleared here, so once a reply has asked for a quiet exit it holds for later
    // loads. It is taken over before the outcome is looked at, so a failed load sets it too.
    if (result.quietExit) v.view.quietExit = 1;
    // A failed load keeps the name of the last file that did load.
    if (result.outcome == LoadOutcome::loaded) v.loadedFileName = result.fileName;
    lastFailure = result.failure;
    return result.outcome;
  }
  // Overwritten by each load; its content matters after an `unreadable` outcome.
  LoadFailure lastFailure;
  // A record that shows whether a load touched it.
  void markWorking() {
    // Starting from a fresh record removes what an earlier load left behind, so the marks below
    // can only vanish if the next load writes to the record.
    v.working = AntennaPlot{};
    v.working.headerLine1 = "untouched";
    v.working.azimuthGain.fill(-1.5f);
  }
  void expectWorkingUntouched() {
    EXPECT_EQ(v.working.headerLine1, "untouched");
    EXPECT_EQ(v.working.azimuthGain[1], -1.5f);
  }
  // A complete, valid plot file whose first header line is the given title.
  static std::string titled(const std::string& title) {
    PlotSource s;
    s.header1 = title;
    return s.text();
  }
};

TEST_F(LoadPlotFile, RepliesOpenTheFileTheyName) {
  writeFile("yagi.plt", titled("yagi here"));
  // Both directories hold a yagi.plt, so the title shows whether the directory part of the reply
  // was respected.
  std::filesystem::create_directory("ant.v2");
  writeFile("ant.v2/yagi.plt", titled("yagi in ant.v2"));
  const struct {
    const char* reply;
    const char* title;
    std::int16_t quietExit;
  } cases[] = {
      {"yagi", "yagi here", 0},
      {"yagi.dat", "yagi here", 0},
      {"yagi.plt", "yagi here", 0},
      {"yagi.x,y", "yagi here", 0},
      {"./yagi", "yagi here", 0},
      {"ant.v2/yagi", "yagi in ant.v2", 0},
      {"./ant.v2/yagi.dat", "yagi in ant.v2", 0},
      {"yagi,q", "yagi here", 1},  // last: the quiet exit is never cleared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // Renewed for each reply, because otherwise the title of the previous case could pass for a
    // successful load.
    markWorking();
    ASSERT_EQ(load(c.reply), LoadOutcome::loaded);
    EXPECT_EQ(v.working.headerLine1, c.title);
    EXPECT_EQ(v.view.quietExit, c.quietExit);
    EXPECT_EQ(console.output, "");
  }
  EXPECT_EQ(v.loadedFileName, "yagi.plt");
  // The dot in "ant.v2" must not cut an absolute path short either.
  const std::string absolute = dir + "/ant.v2/yagi";
  ASSERT_EQ(load(absolute), LoadOutcome::loaded);
  EXPECT_EQ(v.working.headerLine1, "yagi in ant.v2");
}

TEST_F(LoadPlotFile, TheNameAsGivenComesBeforeTheOldRule) {
  // The names overlap on purpose: "fan_7.1" could mean fan_7.1.plt or, cut at its dot, fan_7.plt,
  // and the more literal reading has to win.
  for (const char* name : {"fan_7.1.plt", "fan_7.plt", "yagi.v2.plt", "Yagi.PLT", "Loop.PLT", "dipole.plt"})
    writeFile(name, titled(name));
  // Candidates are tried from the most literal to the least. For "fan_7.x" neither that name nor
  // "fan_7.x.plt" exists, so the name is cut at the dot and fan_7.plt opens. For "yagi.dat" the
  // cut gives yagi.plt, which exists only as Yagi.PLT.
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
      {"yagi", "Yagi.PLT", 0},  // the old rule in another letter case
      {"yagi.dat", "Yagi.PLT", 0},
      {"Loop.PLT", "Loop.PLT", 0},  // the extension in any letter case
      {"dipole.dat", "dipole.plt", 0},
      {"fan_7.1,q", "fan_7.1.plt", 0},  // the text before the comma; a "." before the comma: not quiet
      {"dipole,q", "dipole.plt", 1},    // last: the quiet exit is never cleared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    markWorking();
    ASSERT_EQ(load(c.reply), LoadOutcome::loaded);
    EXPECT_EQ(v.working.headerLine1, c.fileName);
    // The recorded name is that of the file on disk, for instance "Yagi.PLT" after the reply
    // "yagi".
    EXPECT_EQ(v.loadedFileName, c.fileName);
    EXPECT_EQ(v.view.quietExit, c.quietExit);
  }
}

// A file handed over as a file (picked or dropped on the web page) is that file whatever its name ends in; a typed
// name keeps the old rule, and so does the handed-over name's neighbour.
TEST_F(LoadPlotFile, AHandedOverNameOpensTheFileItNames) {
  writeFile("yagi.plt", titled("yagi.plt"));
  writeFile("yagi.txt", titled("yagi.txt"));
  writeFile("dipole.dat", titled("dipole.dat"));
  writeFile("dipole.plt", titled("dipole.plt"));
  static const std::string handedOver = "\nyagi.txt\ngone.txt\n";
  v.finder.handedOver = &handedOver;
  const struct {
    const char* reply;
    const char* fileName;  // the file that opens
  } cases[] = {
      {"yagi.txt", "yagi.txt"},      // handed over: not yagi.plt
      {"dipole.dat", "dipole.plt"},  // typed: the old rule
      {"gone.txt", nullptr},         // handed over, since removed: the steps as ever find nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    markWorking();
    if (c.fileName == nullptr) {
      EXPECT_EQ(load(c.reply), LoadOutcome::notFound);
      continue;
    }
    ASSERT_EQ(load(c.reply), LoadOutcome::loaded);
    EXPECT_EQ(v.working.headerLine1, c.fileName);
    EXPECT_EQ(v.loadedFileName, c.fileName);
  }
}

TEST_F(LoadPlotFile, EachDirectoryIsReadOnceForTheLetterCaseFallback) {
  writeFile("Yagi.PLT", titled("yagi"));
  std::filesystem::create_directory("sub");
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(load("missing" + std::to_string(i)), LoadOutcome::notFound);
    EXPECT_EQ(load("sub/missing" + std::to_string(i)), LoadOutcome::notFound);
  }
  ASSERT_EQ(load("yagi"), LoadOutcome::loaded);
  EXPECT_EQ(v.working.headerLine1, "yagi");
  EXPECT_EQ(v.finder.directoriesRead(), 2u);
  // Folders that do not exist are not kept: a long run of names typed with made-up folders does not grow the run's
  // memory (was: each one kept, about 40 KB per 100,000 random keys of the soak).
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(load("none" + std::to_string(i) + "/yagi"), LoadOutcome::notFound);
  EXPECT_EQ(v.finder.directoriesRead(), 2u);
}

// The three spellings have to be separate files, so this needs a file system that tells upper from
// lower case.
TEST_F(LoadPlotFile, LetterCaseIsIgnoredWhenTheExactNameIsMissing) {
  writeFile("YAGI.PLT", titled("upper"));
  ASSERT_EQ(load("yagi"), LoadOutcome::loaded);
  EXPECT_EQ(v.working.headerLine1, "upper");

  // In byte order "A" (65) comes before "a" (97), which makes the choice between two inexact
  // matches independent of the order in which the directory returns them.
  writeFile("Yagi.plt", titled("mixed"));  // "YAGI.PLT" comes first in byte order
  v.finder = PlotFileFinder{};             // a new run, which reads the directory afresh
  ASSERT_EQ(load("yagi"), LoadOutcome::loaded);
  EXPECT_EQ(v.working.headerLine1, "upper");

  // The finder is not renewed this time: the exact name is looked up on disk, not in the list read
  // earlier, so a file created later is still found.
  writeFile("yagi.plt", titled("exact"));
  ASSERT_EQ(load("yagi"), LoadOutcome::loaded);
  EXPECT_EQ(v.working.headerLine1, "exact");

  std::filesystem::create_directory("sub");
  writeFile("sub/Dipole.Plt", titled("in sub"));
  ASSERT_EQ(load("sub/DIPOLE"), LoadOutcome::loaded);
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
  // The s suffix keeps the zero byte in the reply. Cut off there, the reply would be "yagi" and
  // would open the yagi.plt that exists. "yagi/" must not fall back to that file either.
  const std::string cases[] = {"missing",  "folder",     "pipe", "dangling", ".yagi",
                               "yagi\0x"s, "nodir/yagi", "case", "yagi/"};
  for (const std::string& reply : cases) {
    SCOPED_TRACE(reply);
    markWorking();
    EXPECT_EQ(load(reply), LoadOutcome::notFound);
    expectWorkingUntouched();
  }
  EXPECT_EQ(v.view.quietExit, 0);
  // The comma is evaluated even though no file opens.
  EXPECT_EQ(load("missing,q"), LoadOutcome::notFound);
  EXPECT_EQ(v.view.quietExit, 1);  // set whatever the outcome
}

// A finder that reads each file at its open (the report's) opens exactly what any finder opens, and the bytes it
// read are the file's; only a regular file shorter than its buffer is read so.
TEST_F(LoadPlotFile, AFinderReadingFilesWholeOpensTheSameFilesAndBytes) {
  constexpr std::size_t kBuffer = PlotFileFinder::kWholeReadBytes;
  writeFile("small.plt", titled("small"));
  writeFile("empty.plt", "");
  writeFile("under.plt", std::string(kBuffer - 1, 'u'));
  writeFile("exact.plt", std::string(kBuffer, 'e'));
  writeFile("over.plt", std::string(kBuffer + 1, 'o'));
  std::filesystem::create_directory("folder.plt");
  ASSERT_EQ(::symlink("/dev/null", "null.plt"), 0);  // reads as nothing
  ASSERT_EQ(::symlink("/dev/zero", "zero.plt"), 0);  // fills any buffer
  ASSERT_EQ(::mkfifo("pipe.plt", 0600), 0);
  const int writer = ::open("pipe.plt", O_RDWR | O_NONBLOCK);  // a FIFO with bytes waiting in it
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "abc", 3), 3);
  const struct {
    const char* name;
    bool open;
    bool readAtOpen;
  } cases[] = {
      {"small.plt", true, true},  {"under.plt", true, true},     {"empty.plt", true, false}, {"exact.plt", true, false},
      {"over.plt", true, false},  {"folder.plt", false, false},  {"null.plt", false, false}, {"zero.plt", false, false},
      {"pipe.plt", false, false}, {"missing.plt", false, false},
  };
  PlotFileFinder whole;
  whole.readsWhole = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlotFileFinder plain;
    const PlotFileFinder::Result expected = plain.find(c.name);
    const PlotFileFinder::Result found = whole.find(c.name);
    ASSERT_EQ(expected.file.isOpen(), c.open);
    ASSERT_EQ(found.file.isOpen(), c.open);
    EXPECT_EQ(found.file.whole().data() != nullptr, c.readAtOpen);
    if (!c.open) continue;
    std::string expectedBytes;
    readOpenedFile(expected.file, expectedBytes);
    std::string bytes(found.file.whole());
    if (!c.readAtOpen) readOpenedFile(found.file, bytes);
    EXPECT_EQ(found.file.size(), expected.file.size());
    EXPECT_EQ(bytes, expectedBytes);
  }
  ::close(writer);
}

TEST_F(LoadPlotFile, ReadFailuresSayWhereAndWhyAndLeaveTheRecord) {
  PlotSource shortSource;
  std::string text = shortSource.text();
  // Four header lines and 32 azimuth values, each line ended.
  std::size_t end = 0;
  for (int line = 0; line < 36; ++line) end = text.find("\r\n", end) + 2;
  writeFile("short.plt", text.substr(0, end));
  PlotSource outOfRange;
  outOfRange.azimuth = "-3\r\n1e39\r\n" + outOfRange.azimuth;
  writeFile("range.plt", outOfRange.text());
  writeFile("empty.plt", "");
  writeFile("headers.plt", "only\r\ntwo lines\r\n");
  const struct {
    const char* reply;
    LoadFailure failure;
  } cases[] = {
      {"short", {"short.plt", 37, "end of file where the 33rd azimuth value was expected"}},
      {"range", {"range.plt", 6, "value out of range: 1e39"}},
      {"empty", {"empty.plt", 1, "end of file where header line 1 was expected"}},
      {"headers", {"headers.plt", 3, "end of file where header line 3 was expected"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    markWorking();
    ASSERT_EQ(load(c.reply), LoadOutcome::unreadable);
    // Comparing the described form covers file name, line and reason at once and shows readable
    // text on a mismatch.
    EXPECT_EQ(describeLoadFailure(lastFailure), describeLoadFailure(c.failure));
    expectWorkingUntouched();
  }
  EXPECT_EQ(console.output, "");  // the loader writes nothing itself
}

TEST_F(LoadPlotFile, ReadFailureOnTheCommandLineEndsTheRunWithStatusOne) {
  writeFile("bad.plt", "only\r\ntwo lines\r\n");
  std::vector<std::string> errors;
  // Error lines are collected apart from the console output, since the two get different texts.
  v.writeError = [&](const std::string& line) { errors.push_back(line); };
  try {
    startToFirstPlot(v, "bad");
    FAIL() << "a file that cannot be read must end the run";
  } catch (const ExitRun& end) {
    EXPECT_EQ(end.status, 1);
  }
  // The console gets just the general message and the banner; file, line and reason go to the
  // error output.
  EXPECT_EQ(console.output, "<clear>Error in plot file\n \n" + v.banner + "\n");
  EXPECT_EQ(errors, std::vector<std::string>{"bad.plt:3: end of file where header line 3 was expected"});
}

TEST_F(LoadPlotFile, ReadFailureWritesTheMessageBrightAndNoBannerWhenQuiet) {
  writeFile("empty.plt", "");
  // Makes the console record colour changes as marks such as <bright>; the marks are absent from
  // outputs recorded without it.
  console.recordColours = true;
  // The ",q" sets the quiet exit even though the file cannot be read, which is why the banner is
  // missing from the output.
  EXPECT_THROW(startToFirstPlot(v, "empty,q"), ExitRun);
  EXPECT_EQ(console.output, "<clear><bright>Error in plot file\n \n<normal>");
}

}  // namespace
}  // namespace lobeview
