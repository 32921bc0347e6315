// The window driver on a real X server (Xvfb): the window shows exactly the page a headless run with the same keys
// produces, 2x across and 3x down in the phosphor's colour; keys typed in the window reach the viewer, and Esc
// ends the run normally and takes the window away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/child_process.h"
#include "cli/x_session.h"
#include "control/viewer.h"
#include "display/display_fixture.h"
#include "display/display_surface.h"
#include "import/pattern_input.h"
#include "pldriver/page_output.h"
#include "plotfile/chooser.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::ChildResult;
using testing::ChildSpec;
using testing::decodeRgb;
using testing::findProgram;
using testing::headlessPage;
using testing::readFileBytes;
using testing::RgbImage;
using testing::ScratchDirectory;
using testing::snapshotPage;
using testing::toolSpec;
using testing::XvfbServer;

// How many window pixels differ from the page drawn 2x across, 3x down, lit in green phosphor, dark black.
long mismatchedPixels(const RgbImage& image, const PageBytes& page) {
  if (image.width != 1440 || image.height != 1044) return -1;
  long wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int px = x / 2, py = y / 3;
      const bool lit = (page[(py % 4) * 8192 + (py / 4) * 90 + px / 8] >> (7 - px % 8)) & 1;
      const unsigned char* rgb = &image.rgb[(std::size_t(y) * image.width + x) * 3];
      const bool match =
          lit ? rgb[0] == 51 && rgb[1] == 255 && rgb[2] == 51 : rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0;
      wrong += !match;
    }
  }
  return wrong;
}

// How many pixels of the window differ from the page; the picture may come a moment after the key or the window,
// so the window is looked at again until it matches or the time is up.
long windowMismatch(const std::string& import, const std::string& display, const std::string& window,
                    const PageBytes& expected) {
  long wrong = -2;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    const ChildResult grab = testing::runChild(toolSpec(display, {import, "-window", window, "png:-"}));
    RgbImage image;
    if (grab.status == 0 && decodeRgb(grab.out, image)) {
      wrong = mismatchedPixels(image, expected);
      if (wrong == 0) break;
    }
    std::this_thread::sleep_for(100ms);
  }
  return wrong;
}

// Runs build/lobeview with the window driver on the Xvfb display, with these arguments after the driver's.
ChildSpec windowedViewer(const std::string& display, std::vector<std::string> arguments) {
  ChildSpec windowed;
  windowed.argv = {LOBEVIEW_BINARY, "--driver=window", "--phosphor=green"};
  windowed.argv.insert(windowed.argv.end(), arguments.begin(), arguments.end());
  windowed.workingDirectory = LOBEVIEW_SOURCE_DIR;
  windowed.environment["DISPLAY"] = display;
  for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
    windowed.environment[name] = std::nullopt;
  return windowed;
}

// The page a window run shows once its key script has run out (its --snapshot): where a window lists keys of its own
// (Ctrl+S and F11 in the help's second box) a headless run's page is not the window's. The run is ended, and its
// window gone, before this returns.
PageBytes windowRunPage(const std::string& xdotool, const std::string& display, const ScratchDirectory& scratch,
                        const std::string& keys) {
  const std::string snapshot = scratch.file("window-run.png");
  std::remove(snapshot.c_str());
  {
    ChildProcess run(
        windowedViewer(display, {"--keys=" + keys, "--snapshot=" + snapshot, "examples/yagi3_20m_fs.plt"}));
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!std::filesystem::exists(snapshot) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(50ms);
  }  // killed here
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline &&
         !testing::runChild(toolSpec(display, {xdotool, "search", "--name", "^lobeview - "})).out.empty())
    std::this_thread::sleep_for(50ms);
  return snapshotPage(snapshot);
}

// The X tools every window test needs; the tests skip only where there is no Xvfb at all.
class WindowOnXvfb : public ::testing::Test {
 protected:
  std::string xvfb, xdotool, import;
  void SetUp() override {
    xvfb = findProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    xdotool = findProgram("xdotool");
    import = findProgram("import");
    ASSERT_FALSE(xdotool.empty()) << "xdotool is needed with Xvfb";
    ASSERT_FALSE(import.empty()) << "ImageMagick's import is needed with Xvfb";
  }
};

TEST_F(WindowOnXvfb, ShowsTheHeadlessPageScaledTakesKeysAndEndsOnEsc) {
  ScratchDirectory scratch;
  // P makes a rectangular plot, so the page is not the start-up picture; a typed p turns it back into a polar one.
  const PageBytes rectangular = headlessPage(scratch, "P");
  const PageBytes polarAgain = headlessPage(scratch, "Pp");
  ASSERT_NE(rectangular, polarAgain);

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

  std::optional<ChildProcess> viewer;
  const std::string window = testing::startWindowedRun(
      viewer,
      windowedViewer(server.display(),
                     {"--keys=P", "--snapshot=" + scratch.file("window.png"), "examples/yagi3_20m_fs.plt"}),
      xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);

  EXPECT_EQ(windowMismatch(import, server.display(), window, rectangular), 0)
      << "window pixels that differ from the headless page (-1: the window is not 1440 x 1044)";

  // A key typed in the window reaches the viewer as its character.
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "p"}));
  EXPECT_EQ(windowMismatch(import, server.display(), window, polarAgain), 0) << "after p typed in the window";

  // xdotool may complain that the window went away before the key's release: its status is not the point.
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
  const ChildResult run = viewer->result();
  EXPECT_EQ(run.status, 0) << run.err;
  testing::StringConsole console;
  EXPECT_EQ(run.out, Viewer(console).banner + "\n");

  const ChildResult after =
      testing::runChild(toolSpec(server.display(), {xdotool, "search", "--name", "^lobeview - "}));
  EXPECT_EQ(after.out, "") << "the window is still there";

  // The script ran out in the window too, and the snapshot was written then, before the typed p.
  EXPECT_EQ(snapshotPage(scratch.file("window.png")), rectangular);
}

}  // namespace
}  // namespace lobeview

namespace lobeview {
namespace {

// The window's title once it is one that ready takes (what it is when the time is up otherwise).
std::string titleOnce(const std::string& display, const std::string& window,
                      const std::function<bool(const std::string&)>& ready) {
  std::string title;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    const ChildResult name = testing::runChild(toolSpec(display, {findProgram("xdotool"), "getwindowname", window}));
    title = name.out.substr(0, name.out.find('\n'));
    if (ready(title)) break;
    std::this_thread::sleep_for(50ms);
  }
  return title;
}

// A file rewritten under a running window is read again and redrawn in place, the view kept: saved in place and
// renamed over, and a deck run through nec2c again. A file that can no longer be read leaves the pattern shown and
// says why.
TEST_F(WindowOnXvfb, FileRewrittenUnderTheWindowIsShownAgainWithTheViewKept) {
  ScratchDirectory scratch;
  const std::string examples = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/";
  const std::string shown = scratch.file("antenna.plt");
  std::filesystem::copy_file(examples + "yagi3_20m_fs.plt", shown);
  const PageBytes yagi = headlessPage(scratch, "P", examples + "yagi3_20m_fs.plt");
  const PageBytes dipole = headlessPage(scratch, "P", examples + "dipole_20m_fs.plt");
  const PageBytes vee = headlessPage(scratch, "P", examples + "invv_40m_gnd.plt");
  ASSERT_NE(yagi, dipole);

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildSpec launch = windowedViewer(server.display(), {"--keys=P", shown});
  std::optional<ChildProcess> viewer;
  const std::string window = testing::startWindowedRun(viewer, launch, xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  ASSERT_EQ(windowMismatch(import, server.display(), window, yagi), 0) << "the first plot, rectangular";

  // Saved in place, as nec2c and many programs write.
  testing::writeFile(shown, readFileBytes(examples + "dipole_20m_fs.plt"));
  EXPECT_EQ(windowMismatch(import, server.display(), window, dipole), 0) << "after the file was written in place";

  // Written under another name and renamed over it, as editors save.
  testing::writeFile(scratch.file("antenna.plt.new"), readFileBytes(examples + "invv_40m_gnd.plt"));
  std::filesystem::rename(scratch.file("antenna.plt.new"), shown);
  EXPECT_EQ(windowMismatch(import, server.display(), window, vee), 0) << "after the file was renamed over";

  // A file that no longer reads: the pattern stays, and the title says why until the file reads again.
  testing::writeFile(shown, "not a plot file\r\n");
  const std::string noted = "lobeview - " + shown + ":";
  const std::string note =
      titleOnce(server.display(), window, [&](const std::string& title) { return title.starts_with(noted); });
  EXPECT_TRUE(note.ends_with("(the pattern shown is kept)")) << note;
  EXPECT_EQ(windowMismatch(import, server.display(), window, vee), 0) << "the pattern shown must be kept";
  testing::writeFile(shown, readFileBytes(examples + "dipole_20m_fs.plt"));
  EXPECT_EQ(windowMismatch(import, server.display(), window, dipole), 0) << "after the file read again";
  const std::string named = "lobeview - " + shown;
  EXPECT_EQ(titleOnce(server.display(), window, [&](const std::string& title) { return title == named; }), named);

  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
  const ChildResult run = viewer->result();
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find(shown + ":"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(the pattern shown is kept)"), std::string::npos) << run.err;
}

// A deck shown in the window is run through nec2c again when it is saved.
TEST_F(WindowOnXvfb, DeckSavedUnderTheWindowIsRunAgain) {
  if (findProgram("nec2c").empty()) GTEST_SKIP() << "nec2c is not installed";
  ScratchDirectory scratch;
  const std::string examples = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/";
  const std::string deck = scratch.file("antenna.nec");
  std::filesystem::copy_file(examples + "dipole_20m_fs.nec", deck);
  const PageBytes dipole = headlessPage(scratch, "", examples + "dipole_20m_fs.nec");
  const PageBytes groundPlane = headlessPage(scratch, "", examples + "gp_40m_gnd.nec");
  ASSERT_NE(dipole, groundPlane);

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  std::optional<ChildProcess> viewer;
  const std::string window =
      testing::startWindowedRun(viewer, windowedViewer(server.display(), {deck}), xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  ASSERT_EQ(windowMismatch(import, server.display(), window, dipole), 0) << "the deck's first run";
  testing::writeFile(deck, readFileBytes(examples + "gp_40m_gnd.nec"));
  EXPECT_EQ(windowMismatch(import, server.display(), window, groundPlane), 0) << "after the deck was saved";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
}

// nec2c's output of the vertical of tests/report/decks swept over 14.0 to 14.3 MHz, its radiator's top at topZ;
// the output's path.
std::string sweptVertical(const ScratchDirectory& scratch, const std::string& name, const std::string& topZ) {
  std::string deck = readFileBytes(std::string(LOBEVIEW_SOURCE_DIR) + "/tests/report/decks/vertical_sweep_gnd.nec");
  const std::string top = "GW 1 11 0.0 0.0 5.0 0.0 0.0 10.2 0.001";
  deck.replace(deck.find(top), top.size(), "GW 1 11 0.0 0.0 5.0 0.0 0.0 " + topZ + " 0.001");
  testing::writeFile(scratch.file(name + ".nec"), deck);
  ChildSpec nec2c;
  nec2c.argv = {findProgram("nec2c"), "-i", scratch.file(name + ".nec"), "-o", scratch.file(name + ".out")};
  testing::runChild(nec2c);
  return scratch.file(name + ".out");
}

// A sweep written again under the window (nec2c run again on a changed deck) is shown from the new output at the
// frequency the user had stepped to.
TEST_F(WindowOnXvfb, SweepWrittenAgainUnderTheWindowKeepsTheFrequencyShown) {
  if (findProgram("nec2c").empty()) GTEST_SKIP() << "nec2c is not installed";
  ScratchDirectory scratch;
  const std::string before = sweptVertical(scratch, "before", "10.2"), after = sweptVertical(scratch, "after", "9.6");
  const PageBytes stepped = headlessPage(scratch, "{PgDn}", before);
  const PageBytes steppedAfter = headlessPage(scratch, "{PgDn}", after);
  ASSERT_NE(steppedAfter, stepped);
  ASSERT_NE(steppedAfter, headlessPage(scratch, "", after)) << "the frequency stepped to looks like the first";
  const std::string shown = scratch.file("antenna.out");
  std::filesystem::copy_file(before, shown);

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  std::optional<ChildProcess> viewer;
  const std::string window = testing::startWindowedRun(
      viewer, windowedViewer(server.display(), {"--keys={PgDn}", shown}), xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  ASSERT_EQ(windowMismatch(import, server.display(), window, stepped), 0) << "the second frequency";
  testing::writeFile(shown, readFileBytes(after));
  EXPECT_EQ(windowMismatch(import, server.display(), window, steppedAfter), 0) << "after the sweep was written again";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
  EXPECT_EQ(viewer->result().status, 0);
}

// A comparison typed into the window as a user would: after every step the window shows exactly the page that a
// headless run with the same keys ends on.
TEST_F(WindowOnXvfb, ComparisonTypedIntoTheWindowShowsWhatTheHeadlessRunShows) {
  struct Step {
    const char* what;
    std::vector<std::string> xdotoolArgs;  // after "xdotool", with the window inserted after the verb
    std::string scriptSoFar;               // the same keys as a --keys script
  };
  const std::string name = "examples/yagi2_10m_fs_az";
  const std::vector<Step> steps = {
      {"P: rectangular", {"key", "p"}, "P"},
      {"A and a file name: the second antenna on page 1", {"key", "a"}, ""},
      {"", {"type", name}, ""},
      {"", {"key", "Return"}, "PA" + name + "{Enter}"},
      {"Space: the first antenna at once", {"key", "space"}, "PA" + name + "{Enter}{Space}"},
      {"F1: the help panel", {"key", "F1"}, "PA" + name + "{Enter}{Space}{F1}"},
      {"L in a rectangular plot: the hint", {"key", "l"}, "PA" + name + "{Enter}{Space}{F1}L"},
      {"O: the overlay", {"key", "o"}, "PA" + name + "{Enter}{Space}{F1}LO"},
      {"Left: the bearing cursor", {"key", "Left"}, "PA" + name + "{Enter}{Space}{F1}LO{Left}"},
      {"Right: the cursor a sample on", {"key", "Right"}, "PA" + name + "{Enter}{Space}{F1}LO{Left}{Right}"},
      {"D: the difference", {"key", "d"}, "PA" + name + "{Enter}{Space}{F1}LO{Left}{Right}D"},
      {"End: the cursor hidden", {"key", "End"}, "PA" + name + "{Enter}{Space}{F1}LO{Left}{Right}D{End}"},
  };

  ScratchDirectory scratch;
  std::vector<PageBytes> expected;
  for (const Step& step : steps)
    expected.push_back(step.scriptSoFar.empty() ? PageBytes{} : headlessPage(scratch, step.scriptSoFar));
  // Every step that is looked at changes the picture, so a key that went astray cannot pass unseen.
  for (std::size_t i = 1, last = 0; i < steps.size(); ++i) {
    if (steps[i].scriptSoFar.empty()) continue;
    EXPECT_NE(expected[i], expected[last]) << steps[i].what;
    last = i;
  }

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // Once the help panel has been up the window's pages are a window run's: the panel's second box lists the
  // window's own keys too, which a headless run does not take.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].scriptSoFar.find("{F1}") == std::string::npos) continue;
    const PageBytes window = windowRunPage(xdotool, server.display(), scratch, steps[i].scriptSoFar);
    if (steps[i].scriptSoFar.ends_with("{F1}")) {
      EXPECT_NE(window, expected[i]) << steps[i].what << ": the window lists no keys of its own";
    }
    expected[i] = window;
  }
  std::optional<ChildProcess> viewer;
  const std::string window = testing::startWindowedRun(
      viewer, windowedViewer(server.display(), {"examples/yagi3_20m_fs.plt"}), xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  ASSERT_EQ(windowMismatch(import, server.display(), window, headlessPage(scratch, "")), 0) << "the first plot";

  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::vector<std::string> argv = {xdotool, steps[i].xdotoolArgs[0], "--window", window};
    argv.insert(argv.end(), steps[i].xdotoolArgs.begin() + 1, steps[i].xdotoolArgs.end());
    ASSERT_EQ(testing::runChild(toolSpec(server.display(), argv)).status, 0) << "xdotool step " << i;
    if (steps[i].scriptSoFar.empty()) continue;
    EXPECT_EQ(windowMismatch(import, server.display(), window, expected[i]), 0) << steps[i].what;
  }

  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
  EXPECT_EQ(viewer->result().status, 0);
}

}  // namespace
}  // namespace lobeview

namespace lobeview {
namespace {

// Print Screen in the window saves the picture --picture writes, under a name with the date and time, in the
// viewer's working directory, and names it on the error output. The key is the driver's own: the viewer never
// sees it, so the page stays as it was (any key the viewer took would bring up its hint).
TEST_F(WindowOnXvfb, PrintScreenSavesThePictureAndNeverReachesTheViewer) {
  ScratchDirectory scratch;
  ChildSpec reference;
  reference.argv = {LOBEVIEW_BINARY,
                    "--driver=headless",
                    "--keys=P",
                    "--phosphor=green",
                    "--picture=" + scratch.file("reference.png"),
                    "--snapshot=" + scratch.file("reference-page.png"),
                    "examples/yagi3_20m_fs.plt"};
  reference.workingDirectory = LOBEVIEW_SOURCE_DIR;
  ASSERT_EQ(testing::runChild(reference).status, 0);
  const std::string expectedPicture = readFileBytes(scratch.file("reference.png"));
  const PageBytes rectangular = snapshotPage(scratch.file("reference-page.png"));

  const std::string shots = scratch.file("shots");
  std::filesystem::create_directory(shots);
  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildSpec launch =
      windowedViewer(server.display(), {"--keys=P", std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs.plt"});
  launch.workingDirectory = shots;
  std::optional<ChildProcess> viewer;
  const std::string window = testing::startWindowedRun(viewer, launch, xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  ASSERT_EQ(windowMismatch(import, server.display(), window, rectangular), 0) << "before Print Screen";

  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Print"}));
  std::vector<std::string> saved;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (saved.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator(shots)) {
      const std::string name = entry.path().filename().string();
      // Only the finished file has the final name; the temporary one it is written under does not end in .png.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) saved.push_back(name);
    }
    if (saved.empty()) std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(saved.size(), 1u) << "no picture was saved";
  EXPECT_TRUE(std::regex_match(saved[0], std::regex(R"(lobeview-\d{8}-\d{6}\.png)"))) << saved[0];
  EXPECT_EQ(readFileBytes(shots + "/" + saved[0]), expectedPicture) << "not the picture --picture writes";
  EXPECT_EQ(windowMismatch(import, server.display(), window, rectangular), 0) << "Print Screen changed the page";

  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
  const ChildResult run = viewer->result();
  EXPECT_EQ(run.status, 0);
  // (The sanitizer build may add its report of suppressions after it.)
  EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "lobeview: saved " + saved[0] + "\n") << run.err;
}

// Letters typed with a dead key reach a prompt as the character they compose, through the input method and the
// Compose table the window gives it: on the US international layout the circumflex key, then e, types the
// "\x88" of code page 437 (e with a circumflex), and the circumflex key and the space bar type "^".
TEST_F(WindowOnXvfb, DeadKeysComposeTheLettersTypedAtAPrompt) {
  const std::string setxkbmap = findProgram("setxkbmap");
  ASSERT_FALSE(setxkbmap.empty()) << "setxkbmap is needed with Xvfb";
  ScratchDirectory scratch;
  const PageBytes prompt = headlessPage(scratch, "A");
  const PageBytes composed = headlessPage(scratch, "A\x88");
  const PageBytes accentToo = headlessPage(scratch, "A\x88^");
  ASSERT_NE(composed, prompt);
  ASSERT_NE(accentToo, composed);

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  // In a UTF-8 locale, whose table the window cuts (the C locale's is small and taken whole).
  ChildSpec launch = windowedViewer(server.display(), {"examples/yagi3_20m_fs.plt"});
  launch.environment["LC_ALL"] = "C.UTF-8";
  launch.environment["XCOMPOSEFILE"] = std::nullopt;
  std::optional<ChildProcess> viewer;
  const std::string window = testing::startWindowedRun(viewer, launch, xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  // The layout is changed while the viewer holds its connection: the server keeps it until its last client goes.
  ASSERT_EQ(testing::runChild(toolSpec(server.display(), {setxkbmap, "-layout", "us", "-variant", "intl"})).status, 0);
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "a"}));
  EXPECT_EQ(windowMismatch(import, server.display(), window, prompt), 0) << "the comparison prompt";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "dead_circumflex", "e"}));
  EXPECT_EQ(windowMismatch(import, server.display(), window, composed), 0) << "circumflex, e";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "dead_circumflex", "space"}));
  EXPECT_EQ(windowMismatch(import, server.display(), window, accentToo), 0) << "circumflex, space";

  // The prompt takes no Esc; the window closed ends the run as well.
  testing::runChild(toolSpec(server.display(), {xdotool, "windowclose", window}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end when its window was closed";
  EXPECT_EQ(viewer->result().status, 0);
}

TEST_F(WindowOnXvfb, TheTitleNamesTheAntennaOnDisplay) {
  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  std::optional<ChildProcess> viewer;
  const std::string window = testing::startWindowedRun(
      viewer, windowedViewer(server.display(), {"--keys=Aexamples/dipole_20m_fs{Enter}", "examples/yagi3_20m_fs.plt"}),
      xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  // The title changes a moment after the key: it is read again until it is the one expected or the time is up.
  auto titleBecomes = [&](const std::string& expected) {
    std::string title;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      const ChildResult name = testing::runChild(toolSpec(server.display(), {xdotool, "getwindowname", window}));
      title = name.out.substr(0, name.out.find('\n'));
      if (title == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    return title;
  };
  EXPECT_EQ(titleBecomes("lobeview - examples/dipole_20m_fs.plt"), "lobeview - examples/dipole_20m_fs.plt");
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "space"}));
  EXPECT_EQ(titleBecomes("lobeview - examples/yagi3_20m_fs.plt"), "lobeview - examples/yagi3_20m_fs.plt");
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
  EXPECT_EQ(viewer->result().status, 0);
}

// Another X client destroying the window (xdotool windowclose) is the window closed: the run ends as on Esc, with
// no word from Xlib, whether the viewer was drawing or idle in its wait for events.
TEST_F(WindowOnXvfb, AWindowDestroyedByAnotherClientEndsTheRunQuietly) {
  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  for (const bool idleFirst : {false, true}) {
    SCOPED_TRACE(idleFirst ? "idle" : "at once");
    ScratchDirectory scratch;
    std::optional<ChildProcess> viewer;
    const std::string window = testing::startWindowedRun(
        viewer, windowedViewer(server.display(), {"examples/yagi3_20m_fs.plt"}), xdotool, server.display());
    ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
    // Idle: the first plot is on the screen, so the viewer has drawn it and waits for an event.
    if (idleFirst) {
      ASSERT_EQ(windowMismatch(import, server.display(), window, headlessPage(scratch, "")), 0);
    }
    testing::runChild(toolSpec(server.display(), {xdotool, "windowclose", window}));
    ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end when its window was destroyed";
    const ChildResult run = viewer->result();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    testing::StringConsole console;
    EXPECT_EQ(run.out, Viewer(console).banner + "\n");
  }
}

// Started with no file named (as the desktop entry starts it), the viewer asks for one in its window: the prompt
// stands on the window's text screen, a name typed there is completed with Tab, and Enter shows the plot that a
// headless run of the file shows, in the same window. Nothing but the exit's banner reaches the terminal.
TEST_F(WindowOnXvfb, WithNoFileNamedTheFirstPromptIsAskedInTheWindow) {
  ScratchDirectory scratch;
  const PageBytes plot = headlessPage(scratch, "");
  const std::string prompt = "Enter plot filename [or <Enter> to list plot files]: ";
  // The text screens the window must show, made as the graphics mode's prompts make them; Tab offers what the
  // viewer opens in the source tree's examples (the deck and the plot file).
  testing::GraphicsSurface asking;
  asking.surface.printText("", true);
  asking.surface.printText(prompt + "_", false);
  const PageBytes asked = asking.surface.page(0);
  testing::GraphicsSurface typed;
  typed.surface.setFileCompleter([](std::string_view name) {
    ConvertedInput openable;
    openable.headBytes = kPatternHeadBytes;
    openable.recognise = isPatternFile;
    return completeFileName(std::string(LOBEVIEW_SOURCE_DIR) + "/" + std::string(name), &openable);
  });
  typed.surface.printText("", true);
  std::vector<std::string> keys;
  for (const char c : std::string("examples/yagi3\tp\t")) keys.emplace_back(1, c);
  typed.scripted.setKeys(keys);
  EXPECT_THROW(typed.surface.readLine(prompt, false, AnswerKind::text), InputClosed);
  ASSERT_EQ(testing::shadowText(typed.surface, 0, 3), "yagi3_20m_fs.nec  yagi3_20m_fs.plt");
  const PageBytes completedPage = typed.surface.page(0);

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  std::optional<ChildProcess> viewer;
  const std::string window =
      testing::startWindowedRun(viewer, windowedViewer(server.display(), {}), xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  EXPECT_EQ(windowMismatch(import, server.display(), window, asked), 0) << "the prompt in the window";

  testing::runChild(toolSpec(server.display(), {xdotool, "type", "--window", window, "examples/yagi3"}));
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Tab"}));
  testing::runChild(toolSpec(server.display(), {xdotool, "type", "--window", window, "p"}));
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Tab"}));
  EXPECT_EQ(windowMismatch(import, server.display(), window, completedPage), 0) << "the name completed with Tab";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Return"}));
  EXPECT_EQ(windowMismatch(import, server.display(), window, plot), 0) << "the plot of the name typed";

  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
  const ChildResult run = viewer->result();
  EXPECT_EQ(run.status, 0) << run.err;
  testing::StringConsole console;
  EXPECT_EQ(run.out, Viewer(console).banner + "\n");
}

// Tab at a prompt on the plot's page (the comparison's) completes and lists names as a headless run's key script
// does: the window shows the same pages.
TEST_F(WindowOnXvfb, TabAtTheComparisonPromptCompletesAsTheHeadlessRunDoes) {
  ScratchDirectory scratch;
  const PageBytes listed = headlessPage(scratch, "Aexamples/yagi2{Tab}");
  const PageBytes loaded = headlessPage(scratch, "Aexamples/yagi2{Tab}p{Tab}{Enter}");
  ASSERT_EQ(loaded, headlessPage(scratch, "Aexamples/yagi2_10m_fs_az.plt{Enter}"));
  ASSERT_NE(listed, headlessPage(scratch, "Aexamples/yagi2"));

  XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  std::optional<ChildProcess> viewer;
  const std::string window = testing::startWindowedRun(
      viewer, windowedViewer(server.display(), {"examples/yagi3_20m_fs.plt"}), xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*viewer);
  ASSERT_EQ(windowMismatch(import, server.display(), window, headlessPage(scratch, "")), 0) << "the first plot";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "a"}));
  testing::runChild(toolSpec(server.display(), {xdotool, "type", "--window", window, "examples/yagi2"}));
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Tab"}));
  EXPECT_EQ(windowMismatch(import, server.display(), window, listed), 0) << "the names listed";
  testing::runChild(toolSpec(server.display(), {xdotool, "type", "--window", window, "p"}));
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Tab", "Return"}));
  EXPECT_EQ(windowMismatch(import, server.display(), window, loaded), 0) << "the completed name loaded";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(viewer->wait(15s)) << "lobeview did not end on Esc";
  EXPECT_EQ(viewer->result().status, 0);
}

}  // namespace
}  // namespace lobeview
