// The program run with the names users give and the files they write: dotted names, names with and without the
// extension, letter case, two files on the command line, lines that end in LF alone, files that cannot be read at a
// prompt and the reason said on the error output, titles in UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/child_process.h"
#include "control/viewer.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::ChildResult;
using testing::ChildSpec;
using testing::readFileBytes;
using testing::ScratchDirectory;
using testing::writeFile;

const std::string kPrompt = "Enter plot filename [or <Enter> to list plot files]: ";

std::string banner() {
  testing::StringConsole console;
  return Viewer(console).banner + "\n";
}

// A plot file with both cuts, its lines ended by lineEnd; the azimuth peak is peakDb.
std::string plotText(const std::string& title, const std::string& lineEnd = "\r\n", float peakDb = 6.0f) {
  std::string text = title + lineEnd + "Free space" + lineEnd + "14 MHz" + lineEnd + "Azimuth" + lineEnd;
  for (int i = 0; i < 91; ++i) text += std::to_string(peakDb - 0.25f * static_cast<float>(i)) + lineEnd;
  text += "Elevation" + lineEnd;
  for (int i = 0; i < 91; ++i) text += std::to_string(5.0f - 0.5f * static_cast<float>(i % 20)) + lineEnd;
  return text;
}

// A row of a page's text cells (rows from 1), NULs as blanks, trailing blanks removed.
std::string textRow(const std::string& dump, int page, int row) {
  std::string line = dump.substr(static_cast<std::size_t>(page * 2000 + (row - 1) * 80), 80);
  for (char& c : line)
    if (c == '\0') c = ' ';
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The polar title on row 1, without header line 2 in its right-hand corner.
std::string titleRow(const std::string& dump, int page) {
  std::string line = textRow(dump, page, 1).substr(0, 60);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

class PlotFileNames : public ::testing::Test {
 protected:
  ChildResult run(std::vector<std::string> args, const std::string& input = "") {
    ChildSpec launch;
    launch.argv = {LOBEVIEW_BINARY, "--driver=headless"};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.workingDirectory = dir.path();
    launch.input = input;
    ChildResult result = testing::runChild(launch);
    EXPECT_FALSE(result.timedOut) << result.out;
    return result;
  }
  // Runs with a text dump and gives the dump.
  std::string textDump(std::vector<std::string> args, ChildResult* result = nullptr) {
    args.insert(args.begin(), "--dump-text=text.bin");
    const ChildResult r = run(args);
    if (result != nullptr) *result = r;
    return readFileBytes(dir.file("text.bin"));
  }

  ScratchDirectory dir;
};

TEST_F(PlotFileNames, EachNameOpensTheFileItNames) {
  for (const char* name : {"fan_7.1.plt", "fan_7.plt", "yagi.v2.plt", "Yagi.PLT", "my antenna.plt", "my.plt",
                           "antenna.plt", "a,b.plt", "a.plt"})
    writeFile(dir.file(name), plotText(std::string("file ") + name));
  struct Case {
    std::vector<std::string> words;
    std::string first;   // the title on page 0
    std::string second;  // the title on page 1; empty: no comparison loaded
    bool quiet = false;
  };
  const Case cases[] = {
      {{"fan_7.1.plt"}, "file fan_7.1.plt", ""},  // the name as given
      {{"fan_7.1"}, "file fan_7.1.plt", ""},      // with ".plt" appended
      {{"fan_7.x"}, "file fan_7.plt", ""},        // the old rule: up to the first "."
      {{"yagi.v2.plt"}, "file yagi.v2.plt", ""},  // not Yagi.PLT by the letter case of "yagi.plt"
      {{"yagi"}, "file Yagi.PLT", ""},            // the old rule in another letter case
      {{"yagi.dat"}, "file Yagi.PLT", ""},
      {{"fan_7.1,q"}, "file fan_7.1.plt", "", false},  // a "." before the comma: the banner stays, as always
      {{"yagi,q"}, "file Yagi.PLT", "", true},         // a comma: no banner
      {{"a,b.plt"}, "file a,b.plt", "", false},        // a name with a comma that names a file is that file
      {{"a,b"}, "file a,b.plt", "", false},            // with ".plt" appended too
      {{"a,c"}, "file a.plt", "", true},               // a comma in a name of no file: the old rule, no banner
      {{"fan_7.1.plt", "yagi.v2.plt"}, "file fan_7.1.plt", "file yagi.v2.plt"},  // two plot files
      {{"fan_7.1", "yagi"}, "file fan_7.1.plt", "file Yagi.PLT"},                // each by the name rules
      {{"my", "antenna"}, "file my antenna.plt", ""},  // together they name a file: the old joining wins
      {{"my", "antenna.plt"}, "file my antenna.plt", ""},
      {{"fan_7.1", "yagi", "my"}, "file fan_7.plt", ""},  // three words are one name, as always
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& word : c.words) trace += "[" + word + "]";
    SCOPED_TRACE(trace);
    ChildResult r;
    const std::string dump = textDump(c.words, &r);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, c.quiet ? "" : banner());
    EXPECT_EQ(titleRow(dump, 0), c.first);
    EXPECT_EQ(titleRow(dump, 1), c.second);
  }
}

TEST_F(PlotFileNames, TwoFilesOnTheCommandLineAreAsAAndTheSecondNameThenSpace) {
  writeFile(dir.file("strong.plt"), plotText("strong", "\r\n", 9.0f));
  writeFile(dir.file("weak.plt"), plotText("weak", "\r\n", 4.0f));
  for (const std::string keys : {"", "N", "NP", "{Enter}N{Space}"}) {
    SCOPED_TRACE(keys);
    const ChildResult two = run({"--keys=" + keys, "--dump=two.bin", "--dump-text=two.txt", "strong", "weak"});
    const ChildResult typed =
        run({"--keys=Aweak{Enter} " + keys, "--dump=typed.bin", "--dump-text=typed.txt", "strong"});
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(readFileBytes(dir.file("two.bin")), readFileBytes(dir.file("typed.bin")));
    EXPECT_EQ(readFileBytes(dir.file("two.txt")), readFileBytes(dir.file("typed.txt")));
  }
}

// Up to eight files: as A and the second name, + and each further name, then Space. A name may hold a blank; the
// words are grouped into the fewest names that each open a plot file.
TEST_F(PlotFileNames, UpToEightFilesOnTheCommandLineAreAsAThenPlusForEachThenSpace) {
  writeFile(dir.file("strong.plt"), plotText("strong", "\r\n", 9.0f));
  writeFile(dir.file("weak.plt"), plotText("weak", "\r\n", 4.0f));
  writeFile(dir.file("mid one.plt"), plotText("mid one", "\r\n", 6.0f));
  for (const std::string keys : {"", "O", "D{Right}{Right}", "N{Space}{Space}"}) {
    SCOPED_TRACE(keys);
    const ChildResult three =
        run({"--keys=" + keys, "--dump=three.bin", "--dump-text=three.txt", "strong", "mid", "one", "weak"});
    const ChildResult typed =
        run({"--keys=Amid one{Enter}+weak{Enter} " + keys, "--dump=typed.bin", "--dump-text=typed.txt", "strong"});
    EXPECT_EQ(three.status, 0);
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(readFileBytes(dir.file("three.bin")), readFileBytes(dir.file("typed.bin")));
    EXPECT_EQ(readFileBytes(dir.file("three.txt")), readFileBytes(dir.file("typed.txt")));
  }
  // The overlay names all three, in the order given.
  const std::string dump = textDump({"--keys=O", "strong", "mid", "one", "weak"});
  EXPECT_EQ(textRow(dump, 0, 1).substr(0, 12), "1     strong");
  EXPECT_EQ(textRow(dump, 0, 2).substr(0, 13), "2     mid one");
  EXPECT_EQ(textRow(dump, 0, 3).substr(0, 10), "3     weak");
  // Nine files are more than a comparison holds: the words are one name, as ever, and it names no file.
  for (int i = 0; i < 6; ++i) writeFile(dir.file("more" + std::to_string(i) + ".plt"), plotText("more"));
  const ChildResult nine = run({"strong", "weak", "mid", "one", "more0", "more1", "more2", "more3", "more4", "more5"});
  EXPECT_NE(nine.out.find("File not found"), std::string::npos);
}

// At the prompt, in the double quotes that keep a comma in an answer, and in --report (was: "a.plt", or not found).
TEST_F(PlotFileNames, ANameWithACommaOpensAtThePromptAndInTheReport) {
  writeFile(dir.file("a,b.plt"), plotText("the comma's file"));
  writeFile(dir.file("a.plt"), plotText("the other"));
  for (const char* answer : {"\"a,b\"", "\"a,b.plt\""}) {
    SCOPED_TRACE(answer);
    const ChildResult r = run({"--dump-text=text.bin", "--keys="}, std::string(answer) + "\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(titleRow(readFileBytes(dir.file("text.bin")), 0), "the comma's file");
  }
  const ChildResult report = run({"--report", "--format=csv", "a,b.plt", "a,b"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.out.find("a.plt"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("\"a,b.plt\""), std::string::npos) << report.out;
}

TEST_F(PlotFileNames, LinesEndedByLineFeedsAloneLoadAsCrLfLines) {
  writeFile(dir.file("lf.plt"), plotText("written on Linux", "\n"));
  writeFile(dir.file("crlf.plt"), plotText("written on Linux", "\r\n"));
  const std::vector<std::string> keys = {"--keys={Enter}P", "--dump=pages.bin"};
  std::vector<std::string> lf = keys, crlf = keys;
  lf.push_back("lf");
  crlf.push_back("crlf");
  ChildResult r;
  const std::string lfText = textDump(lf, &r);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string lfPages = readFileBytes(dir.file("pages.bin"));
  EXPECT_EQ(textDump(crlf), lfText);
  EXPECT_EQ(readFileBytes(dir.file("pages.bin")), lfPages);
}

TEST_F(PlotFileNames, AFileThatCannotBeReadSaysWhereAndWhy) {
  const std::string good = plotText("good");
  writeFile(dir.file("short.plt"), good.substr(0, good.find("4.000000")));  // 4 header lines, 8 values
  std::string range = plotText("range");
  range.replace(range.find("5.750000"), 8, "1e39");
  writeFile(dir.file("range.plt"), range);
  std::string mixed = plotText("mixed", "\n");
  mixed.insert(mixed.find('\n'), "\r");  // one CR among LF lines: the old line rules, one long header line 2
  writeFile(dir.file("mixed.plt"), mixed);
  const struct {
    const char* name;
    std::string why;
  } cases[] = {
      {"short", "short.plt:13: end of file where the 9th azimuth value was expected\n"},
      {"range", "range.plt:6: value out of range: 1e39\n"},
      {"mixed", "mixed.plt:2: end of file where header line 3 was expected\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult viewer = run({c.name});
    EXPECT_EQ(viewer.status, 1);
    EXPECT_EQ(viewer.out, "Error in plot file\n \n" + banner());
    EXPECT_EQ(viewer.err, c.why);
    const ChildResult report = run({"--report", c.name});
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.err, std::string(c.name) + ".plt: Error in plot file\n" + c.why);
  }
}

TEST_F(PlotFileNames, ABadFileAtTheComparisonPromptIsAskedAgainAndTheSessionGoesOn) {
  writeFile(dir.file("first.plt"), plotText("first"));
  writeFile(dir.file("second.plt"), plotText("second"));
  writeFile(dir.file("bad.plt"), "bad\r\nonly two lines\r\n");

  // Up to the second answer: the message and the prompt again on the page of the comparison.
  ChildResult r;
  std::string dump = textDump({"--keys=Abad{Enter}", "first"}, &r);
  EXPECT_EQ(r.err, "bad.plt:3: end of file where header line 3 was expected\n");
  EXPECT_EQ(textRow(dump, 1, 5), "Comparison plot");
  EXPECT_EQ(textRow(dump, 1, 7), kPrompt.substr(0, kPrompt.size() - 1) + " bad");
  EXPECT_EQ(textRow(dump, 1, 8), "Error in plot file");
  EXPECT_EQ(textRow(dump, 1, 9), kPrompt + "_");  // the cursor waits for the answer
  EXPECT_EQ(titleRow(dump, 0), "first");

  // Then a good file: both antennas, and the run ends as any other.
  dump = textDump({"--keys=Abad{Enter}second{Enter}", "first"}, &r);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner());
  EXPECT_EQ(titleRow(dump, 0), "first");
  EXPECT_EQ(titleRow(dump, 1), "second");
}

TEST_F(PlotFileNames, ABadFileAtTheTextPromptIsAskedAgain) {
  writeFile(dir.file("good.plt"), plotText("good"));
  writeFile(dir.file("bad.plt"), "");
  const ChildResult r = run({"--dump-text=text.bin"}, "bad\ngood\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n" + kPrompt + "\nError in plot file\n" + kPrompt + "\n" + banner());
  EXPECT_EQ(r.err, "bad.plt:1: end of file where header line 1 was expected\n");
  EXPECT_EQ(titleRow(readFileBytes(dir.file("text.bin")), 0), "good");
}

TEST_F(PlotFileNames, AUtf8TitleIsShownInCodePage437AndReportedAsWritten) {
  // 45°, é, and the euro sign, which code page 437 lacks; header line 4 is code page 437 already (0xF8 is °).
  std::string text = plotText("Beam 45\xc2\xb0 \xc3\xa9t\xc3\xa9 \xe2\x82\xac");
  text.replace(text.find("Azimuth"), 7, "Az 0\xf8");
  writeFile(dir.file("beam.plt"), text);
  const std::string dump = textDump({"beam"});
  EXPECT_EQ(titleRow(dump, 0), "Beam 45\xf8 \x82t\x82 ?");
  EXPECT_EQ(textRow(dump, 0, 23), "Az 0\xf8");
  const ChildResult report = run({"--report", "--format=csv", "beam"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("Beam 45\xc2\xb0 \xc3\xa9t\xc3\xa9 \xe2\x82\xac"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("Az 0\xc2\xb0"), std::string::npos) << report.out;
}

}  // namespace
}  // namespace lobeview
