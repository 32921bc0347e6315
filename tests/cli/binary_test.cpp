// The lobeview program run as a user runs it: in a directory of their own, with what they type on standard input.
// Each start-up and failure path is checked by its exact text on standard output and its exit status; snapshot and
// dumps by their sizes, formats and agreement with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/child_process.h"
#include "control/viewer.h"
#include "display/display_surface.h"
#include "pldriver/page_output.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::ChildResult;
using testing::ChildSpec;
using testing::readFileBytes;
using testing::ScratchDirectory;
using testing::writeFile;

// The prompt carries no line end of its own. The expected texts below add one after it, whether an
// answer was typed or the input ended there.
const std::string kPrompt = "Enter plot filename [or <Enter> to list plot files]: ";
// The message begins with a line end. In the runs without a driver it stands where the banner
// would otherwise come.
const std::string kDriverMessage = "\nThe PLDRIVER plot driver must be loaded before plotting\n";

std::string banner() {
  // The expected banner is taken from a Viewer built on a console in memory, so a change of its
  // wording needs no change in these tests.
  testing::StringConsole console;
  return Viewer(console).banner + "\n";
}

// A directory holding copies of some example plot files.
class UserDirectory : public ::testing::Test {
 protected:
  void copyExample(const std::string& name) {
    // copy_file without options fails when the target exists, so a test copies each example into
    // its directory once.
    std::filesystem::copy_file(testing::sourcePath("examples/" + name), dir.file(name));
  }

  ChildResult run(std::vector<std::string> args, const std::string& input = "",
                  const testing::EnvironmentChanges& environment = {}) {
    // The time limit stays at ChildSpec's default of 20 seconds, so a program that waits for
    // something that never comes is killed and reported as timed out.
    ChildSpec launch;
    launch.argv.push_back(LOBEVIEW_BINARY);
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.workingDirectory = dir.path();
    // Standard input ends after these bytes. With the default empty text a prompt meets the end of
    // input at once, which is how the end-of-input cases are made.
    launch.input = input;
    // No display of any kind can be reached, whatever the machine running the tests has.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
      launch.environment[name] = std::nullopt;
    // The test's own changes come after the removals above, so a test can set DISPLAY again. The
    // other order would wipe out its value.
    for (const auto& [name, value] : environment) launch.environment[name] = value;
    ChildResult result = testing::runChild(launch);
    // This is an EXPECT and not an ASSERT because the function returns a value; the caller still
    // gets the result and goes on to its own checks.
    EXPECT_FALSE(result.timedOut) << "lobeview did not end; its output:\n" << result.out;
    return result;
  }

  std::vector<std::string> filesInDirectory() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a plain
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDirectory dir;
};

// ---- Start-up and its failure paths ---------------------------------------------------------------------------

TEST_F(UserDirectory, StartUpPathsWriteTheirTextsAndEndWithTheirStatus) {
  copyExample("yagi3_20m_fs.plt");
  writeFile(dir.file("short.plt"), "title\r\nline 2\r\nline 3\r\nline 4\r\n-1\r\n-2\r\n");  // 2 of 91 values
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int status;
    // A case that gives no error text demands an empty standard error, so the successful runs must
    // be silent there too.
    std::string err = "";
  };
  const std::string kShortWhy = "short.plt:7: end of file where the 3rd azimuth value was expected\n";
  // The directory holds only yagi3_20m_fs.plt and short.plt, so the .dat argument must still lead
  // to the .plt file. The suffix ",q" takes away the banner but not the error text. The status is
  // 0 once a plot came up and 1 when the input ended at the prompt or the file was bad.
  const std::vector<Case> cases = {
      {"file named on the command line", {"--driver=headless", "yagi3_20m_fs"}, "", banner(), 0},
      {"extension and letter case as typed", {"--driver=headless", "yagi3_20m_fs.dat"}, "", banner(), 0},
      {"comma: no banner", {"--driver=headless", "yagi3_20m_fs,q"}, "", "", 0},
      {"missing file, then end of input",
       {"--driver=headless", "nosuch"},
       "",
       "File not found\n" + kPrompt + "\n" + banner(),
       1},
      {"missing file, then a good name",
       {"--driver=headless", "nosuch"},
       "yagi3_20m_fs\n",
       "File not found\n" + kPrompt + "\n" + banner(),
       0},
      {"no name, end of input at the prompt", {"--driver=headless"}, "", "\n" + kPrompt + "\n" + banner(), 1},
      {"no name, typed at the prompt", {"--driver=headless"}, "yagi3_20m_fs\n", "\n" + kPrompt + "\n" + banner(), 0},
      {"error in plot file", {"--driver=headless", "short"}, "", "Error in plot file\n \n" + banner(), 1, kShortWhy},
      {"error in plot file, quiet", {"--driver=headless", "short,q"}, "", "Error in plot file\n \n", 1, kShortWhy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult r = run(c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(UserDirectory, WithoutADisplayTheFileIsLoadedAndTheMissingDriverReported) {
  copyExample("yagi3_20m_fs.plt");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  // The fixture removes the display variables, so automatic choice and an explicit window must
  // both end in the same message. The last two cases answer a prompt first: the driver is reported
  // missing only after a file was named that can be loaded.
  const std::vector<Case> cases = {
      {"auto, named file", {"yagi3_20m_fs"}, "", kDriverMessage},
      {"auto, quiet", {"yagi3_20m_fs,q"}, "", kDriverMessage},
      {"window asked for", {"--driver=window", "yagi3_20m_fs"}, "", kDriverMessage},
      {"file asked for first", {"--driver=auto"}, "yagi3_20m_fs\n", "\n" + kPrompt + "\n" + kDriverMessage},
      {"missing file first", {"nosuch"}, "yagi3_20m_fs\n", "File not found\n" + kPrompt + "\n" + kDriverMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult r = run(c.args, c.input);
    EXPECT_EQ(r.out, c.out);
    // Loading the file is not enough for success; without a driver nothing was plotted.
    EXPECT_EQ(r.status, 1);
    // One line telling how to get a driver.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The single line has to name both ways out: the headless driver and the display variable.
    EXPECT_NE(r.err.find("--driver=headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("DISPLAY"), std::string::npos) << r.err;
  }
  // A file that is not there is asked for again before any driver is looked for.
  const ChildResult r = run({"nosuch"});
  // With no input the run ends at the prompt, so the banner closes the output. Neither the driver
  // message nor its hint on standard error appears.
  EXPECT_EQ(r.out, "File not found\n" + kPrompt + "\n" + banner());
  EXPECT_EQ(r.err, "");
}

// SDL is loaded only for a window. Where the library the loader finds first is not one, a window is no display,
// and a headless run does not notice.
TEST_F(UserDirectory, ABrokenSdlLibraryIsNoDisplayAndHeadlessRunsDoNotLoadIt) {
  copyExample("yagi3_20m_fs.plt");
  ScratchDirectory libraries;
  // The file has the name the loader looks for but is plain text, so opening it as a library
  // fails.
  writeFile(libraries.file("libSDL2-2.0.so.0"), "not a shared library\n");
  // The directory with the false library is searched ahead of the system's. DISPLAY is set so that
  // a missing variable cannot be what stops the window.
  const testing::EnvironmentChanges brokenSdl = {{"LD_LIBRARY_PATH", libraries.path()}, {"DISPLAY", ":0"}};

  for (const char* driver : {"--driver=window", "--driver=auto"}) {
    SCOPED_TRACE(driver);
    const ChildResult r = run({driver, "yagi3_20m_fs"}, "", brokenSdl);
    EXPECT_EQ(r.out, kDriverMessage);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Naming the library shows that the run got as far as loading it and failed there, not at an
    // earlier check.
    EXPECT_NE(r.err.find("libSDL2-2.0.so.0"), std::string::npos) << r.err;
  }

  // This run has the same environment. An attempt to load SDL would fail here as well, and the
  // empty standard error expected below shows that no failure was reported.
  const ChildResult headless = run({"--driver=headless", "--snapshot=shown.png", "yagi3_20m_fs"}, "", brokenSdl);
  EXPECT_EQ(headless.status, 0) << headless.err;
  EXPECT_EQ(headless.out, banner());
  EXPECT_EQ(headless.err, "");
  PageBytes shown{};
  const std::string png = readFileBytes(dir.file("shown.png"));
  // Decoding the snapshot proves that a whole page was drawn and written, beyond the good exit
  // status.
  EXPECT_TRUE(decodePagePng(std::vector<unsigned char>(png.begin(), png.end()), shown));
}

TEST_F(UserDirectory, UsageErrorsRunNothing) {
  copyExample("yagi3_20m_fs.plt");
  // The cases cover an unknown option, an unknown key name, a brace left open, values outside the
  // allowed set or range, an empty path and an unknown short option.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus", "yagi3_20m_fs"},        {"--keys=P{Foo}", "yagi3_20m_fs"},
      {"--keys=abc{Esc", "yagi3_20m_fs"}, {"--driver=tv", "yagi3_20m_fs"},
      {"--scale=0", "yagi3_20m_fs"},      {"--phosphor=blue"},
      {"--snapshot=", "yagi3_20m_fs"},    {"-q"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    // A good file name waits on standard input. A program that went on after the bad option would
    // read it and print its texts, which the empty output below rules out.
    const ChildResult r = run(args, "yagi3_20m_fs\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix of
    // the message.
    EXPECT_EQ(r.err.rfind("lobeview: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
  }
  // Nothing was written either: the directory still holds just the copied example.
  EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"yagi3_20m_fs.plt"});
}

TEST_F(UserDirectory, HelpAndVersionPrintAndEnd) {
  // The unknown option after --help does not matter: help is printed and the status is 0, not 2.
  const ChildResult help = run({"--help", "--bogus"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: lobeview [OPTIONS] [PLOTFILE ...]\n", 0), 0u) << help.out;
  for (const char* option : {"--driver=", "--keys=", "--snapshot=", "--dump=", "--dump-text=", "--scale=",
                             "--phosphor=", "{Enter}", "{F12}", "{{"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;

  const ChildResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("lobeview ", 0), 0u);
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1);
  EXPECT_EQ(version.err, "");
}

// ---- The listing ----------------------------------------------------------------------------------------------

TEST_F(UserDirectory, EmptyAnswerListsThePlotFilesAndAsksAgain) {
  copyExample("yagi3_20m_fs.plt");
  copyExample("dipole_20m_fs.plt");
  writeFile(dir.file("notes.txt"), "not a plot file\n");
  // The first, empty line asks for the listing and the second answers the prompt that follows it.
  const ChildResult r = run({"--driver=headless"}, "\nyagi3_20m_fs\n");
  EXPECT_EQ(r.status, 0);
  const std::string afterFirstPrompt = "\n" + kPrompt + "\n\n";
  ASSERT_EQ(r.out.rfind(afterFirstPrompt, 0), 0u) << r.out;
  // The search starts behind the first prompt, otherwise it could find that one again. What lies
  // between the two prompts is the listing.
  const std::size_t again = r.out.find("\n\n" + kPrompt + "\n", afterFirstPrompt.size());
  ASSERT_NE(again, std::string::npos) << r.out;
  const std::string listing = r.out.substr(afterFirstPrompt.size(), again - afterFirstPrompt.size());
  EXPECT_NE(listing.find("yagi3_20m_fs.plt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("dipole_20m_fs.plt"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("notes.txt"), std::string::npos) << listing;
  // The 2 skips the line ends before the prompt and the 1 the line end after it. The rest has to
  // be the banner and nothing more.
  EXPECT_EQ(r.out.substr(again + 2 + kPrompt.size() + 1), banner());
}

TEST_F(UserDirectory, WithoutPlotFilesTheQuitQuestionComes) {
  const std::string noFiles = "\n" + kPrompt + "\n\nNo plot files in this directory\nQuit [n]? \n";
  // The empty answer leads to the quit question, and "y" ends the program with status 0 although
  // no plot was shown.
  const ChildResult quit = run({"--driver=headless"}, "\ny\n");
  EXPECT_EQ(quit.out, noFiles + banner());
  EXPECT_EQ(quit.status, 0);

  // "n" brings the file prompt back. No input is left by then, so the run ends with status 1 in
  // place of 0.
  const ChildResult stay = run({"--driver=headless"}, "\nn\n");
  EXPECT_EQ(stay.out, noFiles + "\n" + kPrompt + "\n" + banner());
  EXPECT_EQ(stay.status, 1);  // the input ended at the prompt that came back
}

TEST_F(UserDirectory, AUsersOwnPlTmpIsLeftAsItWas) {
  copyExample("yagi3_20m_fs.plt");
  static constexpr char kOwn[] = "my own pl.tmp\r\n\x1a and more\0 bytes\n";
  // The length is given because the text has a zero byte in the middle; a string built from the
  // pointer alone would stop there. The 1 taken off is the literal's closing zero.
  const std::string own(kOwn, sizeof kOwn - 1);
  writeFile(dir.file("pl.tmp"), own);
  const ChildResult r = run({"--driver=headless"}, "\nyagi3_20m_fs\n");
  EXPECT_EQ(r.status, 0);
  // The name in the output shows that the listing was made, so the comparison below tests the file
  // after that step.
  EXPECT_NE(r.out.find("yagi3_20m_fs.plt"), std::string::npos) << r.out;
  EXPECT_EQ(readFileBytes(dir.file("pl.tmp")), own);
  EXPECT_EQ(filesInDirectory(), (std::vector<std::string>{"pl.tmp", "yagi3_20m_fs.plt"}));
}

// ---- Snapshot and dumps ---------------------------------------------------------------------------------------

PageBytes pageOf(const std::string& dump, int n) {
  PageBytes page{};
  // copy_n does not check the length, so the dump must hold page n in full. The callers assert its
  // size of 65536 bytes, two pages, beforehand.
  std::copy_n(dump.begin() + n * kPageBytes, kPageBytes, page.begin());
  return page;
}

// The range from from to from + count must lie inside the bytes; the callers assert the sizes of
// the dumps first.
bool allZero(const std::string& bytes, std::size_t from, std::size_t count) {
  return std::all_of(bytes.begin() + from, bytes.begin() + from + count, [](char c) { return c == 0; });
}

// Row r (1-based) of a page's text shadow as text, cells never written shown as blanks.
std::string shadowRow(const std::string& textDump, int page, int row) {
  // A page has 25 rows of 80 cells, 2000 bytes, with rows counted from 1. Row 5 of page 1 starts
  // at 2000 + 4 * 80 = 2320.
  std::string text = textDump.substr(page * 2000 + (row - 1) * 80, 80);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

TEST_F(UserDirectory, DumpsAndSnapshotHoldTheScreenInTheirFormats) {
  copyExample("yagi3_20m_fs.plt");
  const ChildResult r = run({"--driver=headless", "--keys=", "--dump=pages.bin", "--dump-text=text.bin",
                             "--snapshot=shown.png", "yagi3_20m_fs"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, banner());
  const std::string pages = readFileBytes(dir.file("pages.bin"));
  const std::string text = readFileBytes(dir.file("text.bin"));
  const std::string png = readFileBytes(dir.file("shown.png"));
  // Two pages of four banks of 8192 bytes make 65536. The sizes are asserted because the checks
  // below index into the bytes.
  ASSERT_EQ(pages.size(), 65536u);
  ASSERT_EQ(text.size(), 4000u);

  // Four banks of 87 pixel rows of 90 bytes: the 362 bytes after each bank's rows are never used.
  for (int page = 0; page < 2; ++page) {
    for (int bank = 0; bank < 4; ++bank) {
      // For page 1 and bank 2 the unused bytes start at 32768 + 16384 + 7830 = 56982 and end just
      // before the next bank at 57344.
      EXPECT_TRUE(allZero(pages, page * 32768 + bank * 8192 + 87 * 90, 8192 - 87 * 90)) << page << " " << bank;
    }
  }
  EXPECT_FALSE(allZero(pages, 0, 32768));     // the plot of the first antenna
  EXPECT_TRUE(allZero(pages, 32768, 32768));  // page 1 was never drawn on
  EXPECT_TRUE(allZero(text, 2000, 2000));

  // The azimuth caption (header line 4) is written as text on the plot.
  bool captionFound = false;
  // The caption may stand on any of the 25 rows; the test fixes its text but not its place.
  for (int row = 1; row <= 25; ++row)
    captionFound |= shadowRow(text, 0, row).find("Azimuth pattern, elevation 0 deg") != std::string::npos;
  EXPECT_TRUE(captionFound);

  PageBytes shown{};
  ASSERT_TRUE(decodePagePng(std::vector<unsigned char>(png.begin(), png.end()), shown));
  // The picture and the dump are written from the same screen, so the decoded picture must equal
  // page 0 byte for byte.
  EXPECT_EQ(shown, pageOf(pages, 0));
}

TEST_F(UserDirectory, SnapshotShowsThePageOnTheScreenWhenTheOutputsAreWritten) {
  copyExample("yagi3_20m_fs.plt");
  copyExample("dipole_20m_fs.plt");
  struct Case {
    const char* name;
    std::string keys;
    int shownPage;
  };
  // "A", a name and Enter load a second antenna onto page 1 and show it; Space flips back to page
  // 0. In the last case the script runs out in the middle of the name, and page 1 is already the
  // one on the screen.
  const std::vector<Case> cases = {
      {"script ends in the command loop, second antenna shown", "--keys=Adipole_20m_fs{Enter}", 1},
      {"script ends after flipping back", "--keys=Adipole_20m_fs{Enter}{Space}", 0},
      {"Esc with the second antenna shown: before the pages change", "--keys=Adipole_20m_fs{Enter}{Esc}", 1},
      {"script ends inside the comparison prompt", "--keys=Adipo", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildResult r =
        run({"--driver=headless", c.keys, "--dump=pages.bin", "--snapshot=shown.png", "yagi3_20m_fs"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, banner());
    const std::string pages = readFileBytes(dir.file("pages.bin"));
    const std::string png = readFileBytes(dir.file("shown.png"));
    ASSERT_EQ(pages.size(), 65536u);
    PageBytes shown{};
    ASSERT_TRUE(decodePagePng(std::vector<unsigned char>(png.begin(), png.end()), shown));
    EXPECT_EQ(shown, pageOf(pages, c.shownPage));
    // If both pages were alike, the comparison above would pass for either and say nothing about
    // which one was shown.
    EXPECT_NE(pageOf(pages, 0), pageOf(pages, 1));
  }
}

TEST_F(UserDirectory, AnOutputThatCannotBeWrittenFailsTheRun) {
  copyExample("yagi3_20m_fs.plt");
  const ChildResult r = run({"--driver=headless", "--snapshot=no/such/dir/shown.png", "yagi3_20m_fs"});
  // The plot itself came up, as the banner shows, yet the status is 1 because an output that was
  // asked for is missing.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, banner());
  EXPECT_NE(r.err.find("no/such/dir/shown.png"), std::string::npos) << r.err;
}

// --each: every word a run of its own with the same keys, its outputs named after it, the same files as a run of
// that word alone writes (the later runs take the drawing cache of the earlier ones); a file that cannot be read
// fails its own run and the program's status, not the runs after it.
TEST_F(UserDirectory, EachWordIsARunOfItsOwn) {
  copyExample("yagi3_20m_fs.plt");
  copyExample("dipole_20m_fs.plt");
  writeFile(dir.file("broken.plt"), "not a plot file\r\n");
  const ChildResult each = run({"--driver=headless", "--each", "--keys=P", "--snapshot=each_{}.png",
                                "--dump-text={}.text", "yagi3_20m_fs", "broken.plt", "dipole_20m_fs.plt"});
  // One bad file among the three is enough for status 1, though the word after it is still run.
  EXPECT_EQ(each.status, 1) << each.err;
  // The bad file is run alone to get its texts, so the joined output can be compared without
  // spelling them out here.
  const ChildResult broken = run({"--driver=headless", "--keys=P", "broken.plt"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(each.out, banner() + broken.out + banner());  // each run's own texts, in turn
  EXPECT_EQ(each.err, broken.err);
  for (const std::string base : {"yagi3_20m_fs", "dipole_20m_fs"}) {
    SCOPED_TRACE(base);
    // The reference run uses the same two output names for both antennas; each turn of the loop
    // compares them before the next one overwrites them.
    const ChildResult alone =
        run({"--driver=headless", "--keys=P", "--snapshot=alone.png", "--dump-text=alone.text", base + ".plt"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(readFileBytes(dir.file("each_" + base + ".png")), readFileBytes(dir.file("alone.png")));
    EXPECT_EQ(readFileBytes(dir.file(base + ".text")), readFileBytes(dir.file("alone.text")));
  }
  // The run that failed leaves no picture behind under its name.
  EXPECT_FALSE(std::filesystem::exists(dir.file("each_broken.png")));
}

TEST_F(UserDirectory, NoOutputsAreWrittenWhenThePlotNeverCameUp) {
  copyExample("yagi3_20m_fs.plt");
  // No driver is named, so the choice is automatic and finds no display. The outputs asked for
  // must not appear as empty files.
  const ChildResult r = run({"--dump=pages.bin", "--snapshot=shown.png", "yagi3_20m_fs"});  // no display
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(filesInDirectory(), std::vector<std::string>{"yagi3_20m_fs.plt"});
}

TEST_F(UserDirectory, AnAntennaLoadedAgainstAStrongerOneWithoutAnElevationCutIsDrawn) {
  for (const char* name : {"yagi3_20m_fs.plt", "yagi2_10m_fs_az.plt", "dipole_20m_fs.plt"}) copyExample(name);
  // Relative gain on, the elevation cut shown (Enter leaves the second antenna on display), the first antenna
  // replaced while the second is shown; the 2-element Yagi has no elevation cut.
  const ChildResult r = run({"--driver=headless", "--keys=Ayagi2_10m_fs_az{Enter}N{Enter}Adipole_20m_fs{Enter}",
                             "--dump-text=text.bin", "yagi3_20m_fs"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string text = readFileBytes(dir.file("text.bin"));
  // The text is found as in shadowRow: 2000 cells a page, 80 a row, rows counted from 1, zero
  // cells turned into blanks.
  auto row = [&](int page, int number) {
    std::string cells = text.substr(static_cast<std::size_t>(page * 2000 + (number - 1) * 80), 80);
    std::replace(cells.begin(), cells.end(), '\0', ' ');
    return cells;
  };
  // Page 0 now carries the dipole's title, so the second load replaced the first antenna, while
  // page 1 below keeps the 2-element Yagi.
  EXPECT_EQ(row(0, 1).substr(0, 25), "Half-wave dipole for 20 m");
  EXPECT_EQ(row(0, 5).find("Comparison plot"), std::string::npos);
  EXPECT_EQ(row(1, 1).substr(0, 23), "2 element Yagi for 10 m");
}

}  // namespace
}  // namespace lobeview
