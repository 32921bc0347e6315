// The plot-file chooser and the plot listing, answered by a scripted console.
#include "plotfile/chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "control/startup.h"
#include "control/viewer.h"
#include "import/nec_recognition.h"
#include "plotfile/plotfile_fixture.h"

namespace lobeview {
namespace {

using namespace std::string_literals;
using testing::PlotSource;
using testing::readFileBytes;
using testing::writeFile;

const std::string kPrompt = "Enter plot filename [or <Enter> to list plot files]: ";
const std::string kNoFiles = "No plot files in this directory\n";
const std::string kQuit = "Quit [n]? ";

class Chooser : public testing::TempDirTest {
 protected:
  void writePlot(const std::string& name, const std::string& title) {
    PlotSource s;
    s.header1 = title;
    writeFile(name, s.text());
  }
  void answers(std::initializer_list<std::string> lines) { console.input.assign(lines); }
  // Runs the chooser until it returns, or until the answers run out (the console's input ends).
  void choose(bool withEmptyLine = true) {
    // ExitRun is not caught here, so an unexpected quit fails the test.
    try {
      choosePlotFileOrQuit(v, withEmptyLine);
    } catch (const InputClosed&) {
      ended = true;
    }
  }
  // False after choose() means the chooser returned by itself; true means it was still asking when
  // the answers ran out.
  bool ended = false;
};

TEST_F(Chooser, LoadsTheNamedFile) {
  writePlot("yagi.plt", "Yagi");
  answers({"yagi"});
  choose();
  EXPECT_FALSE(ended);
  EXPECT_EQ(v.working.headerLine1, "Yagi");
  // The first line break comes from withEmptyLine and the last follows the answer; tests that call
  // choose(false) start right at the prompt.
  EXPECT_EQ(console.output, "\n" + kPrompt + "\n");
}

TEST_F(Chooser, FileNotFoundIsFollowedDirectlyByThePrompt) {
  writePlot("yagi.plt", "Yagi");
  answers({"missing", "yagi"});
  choose(false);
  EXPECT_EQ(console.output, kPrompt + "\nFile not found\n" + kPrompt + "\n");
  EXPECT_EQ(v.working.headerLine1, "Yagi");
}

TEST_F(Chooser, EmptyAnswerListsThePlotFilesSortedAndAsksAgain) {
  writePlot("b.plt", "B");
  writePlot("a.PLT", "A");
  writePlot("c.plt", "C");
  ASSERT_EQ(::symlink("b.plt", "e.plt"), 0);    // a link to a plot file is listed
  ASSERT_EQ(::symlink("nowhere", "f.plt"), 0);  // a dangling one is not
  std::filesystem::create_directory("d.plt");   // nor a directory
  writeFile("notes.txt", "not a plot file\r\n");
  // Three blanks count as an empty answer, so the listing appears twice before b is loaded.
  answers({"", "   ", "b"});
  choose();
  // The extension is matched in either case, and columns are 16 wide. The chooser shows only the
  // lines of names, without the heading and the count that makePlotListing puts around them.
  const std::string listing = "\na.PLT           b.plt           c.plt           e.plt\n";
  EXPECT_EQ(console.output, "\n" + kPrompt + "\n" + listing + "\n" + kPrompt + "\n" + listing + "\n" + kPrompt + "\n");
  EXPECT_EQ(v.working.headerLine1, "B");
}

TEST_F(Chooser, EmptyDirectoryAsksWhetherToQuit) {
  answers({""});
  choose();
  // There is one answer only: the quit question is still open when the input ends, so no line
  // break follows it.
  EXPECT_TRUE(ended);
  EXPECT_EQ(console.output, "\n" + kPrompt + "\n\n" + kNoFiles + kQuit + "");
}

struct QuitCase {
  const char* answer;
  bool stays;
};

// gtest finds this by argument-dependent lookup and shows the answer in failure messages instead
// of the struct's bytes.
void PrintTo(const QuitCase& c, std::ostream* out) { *out << '"' << c.answer << '"'; }

class QuitAnswer : public Chooser, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitAnswer, StaysOnNAndEmptyAndEndsOnAnythingElse) {
  const auto& [answer, stays] = GetParam();
  // No plot file exists, so the empty first answer leads to the quit question and the second one
  // answers it.
  answers({"", answer});
  const std::string upToAnswer = "\n" + kPrompt + "\n\n" + kNoFiles + kQuit + "\n";
  // Staying brings back the prompt, where the answers run out; hence ended is true.
  if (stays) {
    choose();
    EXPECT_TRUE(ended);
    EXPECT_EQ(console.output, upToAnswer + "\n" + kPrompt);
    return;
  }
  // Leaving is an ExitRun exception with status 0, thrown after the screen was cleared and the
  // banner written.
  try {
    choosePlotFileOrQuit(v, true);
    FAIL() << "the quit answer must end the program";
  } catch (const ExitRun& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(console.output, upToAnswer + "<clear>" + v.banner + "\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitAnswer,
                         ::testing::Values(QuitCase{"n", true}, QuitCase{"N", true}, QuitCase{"no", true},
                                           QuitCase{"nope", true}, QuitCase{"   n", true}, QuitCase{"", true},
                                           QuitCase{"y", false}, QuitCase{"q", false}, QuitCase{"x", false},
                                           QuitCase{"1", false}, QuitCase{"Y", false}),
                         [](const auto& info) {
                           // Test names have to be non-empty and cannot hold blanks, so "" becomes
                           // Empty and "   n" becomes BlankBlankBlankn.
                           const std::string a = info.param.answer;
                           std::string name = a.empty() ? "Empty" : "";
                           for (const char c : a) name += c == ' ' ? std::string("Blank") : std::string(1, c);
                           return name;
                         });

TEST_F(Chooser, CommaAnswerIsRefusedAndItsQuotedFormLoadsQuietly) {
  writePlot("yagi.plt", "Yagi");
  // An unquoted comma is refused with a fresh prompt. In quotes, the q after the comma is taken
  // off the name and sets quietExit.
  answers({"yagi,q", "\"yagi,q\""});
  choose();
  EXPECT_EQ(console.output, "\n" + kPrompt + "\nRedo from start\n" + kPrompt + "\n");
  EXPECT_EQ(v.working.headerLine1, "Yagi");
  EXPECT_EQ(v.view.quietExit, 1);
}

TEST_F(Chooser, TextAfterAClosingQuoteIsRefused) {
  writePlot("yagi.plt", "Yagi");
  // Blanks around the quoted name are dropped, but text after the closing quote refuses the whole
  // answer.
  answers({"\"yagi\" x", "  \"yagi\"  "});
  choose(false);
  EXPECT_EQ(console.output, kPrompt + "\nRedo from start\n" + kPrompt + "\n");
  EXPECT_EQ(v.working.headerLine1, "Yagi");
  EXPECT_EQ(v.view.quietExit, 0);
}

TEST_F(Chooser, AUsersOwnPlTmpIsLeftAlone) {
  // The s suffix makes a std::string of the full length; a plain literal would end at the NUL.
  const std::string precious = "my notes\r\n\x1a\0binary"s;
  writeFile("pl.tmp", precious);
  ASSERT_EQ(::chmod("pl.tmp", 0400), 0);
  writePlot("yagi.plt", "Yagi");
  answers({"", "yagi"});
  choose();
  EXPECT_EQ(readFileBytes("pl.tmp"), precious);
  // The directory must hold the same two names afterwards, so the listing leaves no file of its
  // own behind.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"pl.tmp", "yagi.plt"}));
  EXPECT_EQ(console.output, "\n" + kPrompt + "\n\nyagi.plt\n\n" + kPrompt + "\n");
}

// ---- the listing itself ----

class PlotListing : public testing::TempDirTest {
 protected:
  // Empty content is enough here, as without a converted kind the names alone decide.
  void touch(const std::string& name) { writeFile(name, ""); }
  // The heading is expected to name dir even where a test passes ".".
  std::string heading() const { return "\r\n Directory of " + dir + "\r\n\r\n\r\n"; }
};

TEST_F(PlotListing, FourHeadingLinesNamesAndASummary) {
  for (const char* name : {"g.plt", "b.plt", "a.plt", "f.plt", "c.plt", "e.plt", "d.plt"}) touch(name);
  // Created out of order, listed sorted, five columns of 16 to a line; the last name on a line
  // gets no padding.
  EXPECT_EQ(makePlotListing("."), heading() +
                                      "a.plt           b.plt           c.plt           d.plt           e.plt\r\n"
                                      "f.plt           g.plt\r\n"
                                      "        7 file(s)\r\n");
}

TEST_F(PlotListing, LongNamesWidenTheColumns) {
  const std::string longName(26, 'm');  // 30 characters with ".plt": columns of 32, two to a line
  touch(longName + ".plt");
  touch("a.plt");
  touch("z.plt");
  EXPECT_EQ(makePlotListing(dir),
            heading() + "a.plt" + std::string(27, ' ') + longName + ".plt\r\n" + "z.plt\r\n        3 file(s)\r\n");
}

TEST_F(PlotListing, LineBreakingBytesInNamesAreMasked) {
  touch("a\rb.plt");
  touch("c\nd.plt");
  // The literal is split because f is a hex digit: joined, \x1af would be read as one escape.
  touch(
      "e\x1a"
      "f.plt");
  EXPECT_EQ(makePlotListing("."), heading() + "a?b.plt         c?d.plt         e?f.plt\r\n        3 file(s)\r\n");
}

TEST_F(PlotListing, NoPlotFilesLeavesTheHeadingAlone) {
  touch("readme.txt");
  touch("plt");
  // There is no count line when nothing matches, and a directory that does not exist gives the
  // same bare heading, not an error.
  EXPECT_EQ(makePlotListing("."), heading());
  EXPECT_EQ(makePlotListing(dir + "/no such directory"), "\r\n Directory of " + dir + "/no such directory\r\n\r\n\r\n");
}

// With the converted kind given, the listing names every file the prompt opens: plot files, nec2c outputs and decks
// (by their content, whatever their names), and nothing else.
TEST_F(PlotListing, ListsEveryKindThePromptOpens) {
  touch("yagi.plt");
  writeFile("run.out",
            "\n\n          __________________________________________\n          NUMERICAL ELECTROMAGNETICS CODE\n");
  writeFile("dipole.txt", "CM dipole\nCE\nGW 1 21 0 -5 0 0 5 0 0.001\nGE 0\nEN\n");
  writeFile("notes.txt", "not a pattern\n");
  ConvertedInput kind;
  kind.headBytes = kNecBannerLookBytes;
  kind.recognise = [](std::string_view head) { return isForeignInput(head); };
  // All three kinds are sorted into one list. yagi.plt is empty and still listed, its name being
  // enough, while dipole.txt is in by its content.
  EXPECT_EQ(makePlotListing(".", &kind),
            heading() + "dipole.txt      run.out         yagi.plt\r\n        3 file(s)\r\n");
  EXPECT_EQ(makePlotListing("."), heading() + "yagi.plt\r\n        1 file(s)\r\n");
}

}  // namespace
}  // namespace lobeview
