// The window on a laptop's screen (Xvfb at 1366 x 768): it opens at the largest whole scale that fits with room
// for a frame, F11 and Alt+Enter fill the screen and give it back, Ctrl+S saves the picture shown and says where in
// the title, and at any size the window shows the one scaler's picture, which at 683 px across is the page averaged
// over every window pixel, no page column lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli/child_process.h"
#include "cli/x_session.h"
#include "display/picture_scale.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::ChildResult;
using testing::ChildSpec;
using testing::decodeRgb;
using testing::findProgram;
using testing::readFileBytes;
using testing::RgbImage;
using testing::ScratchDirectory;
using testing::snapshotPage;
using testing::toolSpec;
using testing::XvfbServer;

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

class WindowFitOnXvfb : public ::testing::Test {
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

  ChildSpec viewer(const std::string& display, std::vector<std::string> arguments) const {
    ChildSpec windowed;
    windowed.argv = {LOBEVIEW_BINARY, "--driver=window", "--phosphor=green"};
    windowed.argv.insert(windowed.argv.end(), arguments.begin(), arguments.end());
    windowed.workingDirectory = LOBEVIEW_SOURCE_DIR;
    windowed.environment["DISPLAY"] = display;
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
      windowed.environment[name] = std::nullopt;
    return windowed;
  }

  Geometry geometry(const std::string& display, const std::string& window) const {
    const ChildResult shell = testing::runChild(toolSpec(display, {xdotool, "getwindowgeometry", "--shell", window}));
    Geometry g;
    std::smatch m;
    const std::string& out = shell.out;
    if (std::regex_search(out, m, std::regex(R"(X=(-?\d+))"))) g.x = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex(R"(Y=(-?\d+))"))) g.y = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex(R"(WIDTH=(\d+))"))) g.width = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex(R"(HEIGHT=(\d+))"))) g.height = std::stoi(m[1]);
    return g;
  }

  // The window's geometry once it is the one expected (it changes a moment after the key), or as it is at the end.
  Geometry geometryBecomes(const std::string& display, const std::string& window, const Geometry& expected) const {
    Geometry g;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      g = geometry(display, window);
      if (g == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    return g;
  }

  // The window's pixels once they equal the picture expected (decoded from a PNG), centred on black; how many
  // differ by more than tolerance in a channel (-1: not the size) when the time is up.
  long windowDiffers(const std::string& display, const std::string& window, const RgbImage& picture,
                     int tolerance = 0) const {
    long wrong = -2;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      const ChildResult grab = testing::runChild(toolSpec(display, {import, "-window", window, "png:-"}));
      RgbImage image;
      if (grab.status == 0 && decodeRgb(grab.out, image)) {
        wrong = differences(image, picture, tolerance);
        if (wrong == 0) break;
      }
      std::this_thread::sleep_for(100ms);
    }
    return wrong;
  }

  static long differences(const RgbImage& image, const RgbImage& picture, int tolerance) {
    if (image.width < picture.width || image.height < picture.height) return -1;
    const int left = (image.width - picture.width) / 2, top = (image.height - picture.height) / 2;
    long wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const unsigned char* got = &image.rgb[(std::size_t(y) * image.width + x) * 3];
        const bool inside = x >= left && x < left + picture.width && y >= top && y < top + picture.height;
        const unsigned char black[3] = {0, 0, 0};
        const unsigned char* want =
            inside ? &picture.rgb[(std::size_t(y - top) * picture.width + (x - left)) * 3] : black;
        for (int c = 0; c < 3; ++c) {
          if (std::abs(int(got[c]) - int(want[c])) > tolerance) {
            ++wrong;
            break;
          }
        }
      }
    }
    return wrong;
  }

  // The picture a headless run writes with --picture-size (and the page it shows, through pageOut).
  RgbImage headlessPicture(const ScratchDirectory& scratch, const std::string& keys, int width, int height,
                           PageBytes* pageOut = nullptr) const {
    ChildSpec headless;
    headless.argv = {LOBEVIEW_BINARY,
                     "--driver=headless",
                     "--phosphor=green",
                     "--keys=" + keys,
                     "--picture-size=" + std::to_string(width) + "x" + std::to_string(height),
                     "--picture=" + scratch.file("sized.png"),
                     "--snapshot=" + scratch.file("page.png"),
                     "examples/yagi3_20m_fs.plt"};
    headless.workingDirectory = LOBEVIEW_SOURCE_DIR;
    const ChildResult run = testing::runChild(headless);
    EXPECT_EQ(run.status, 0) << run.err;
    RgbImage picture;
    EXPECT_TRUE(decodeRgb(readFileBytes(scratch.file("sized.png")), picture));
    if (pageOut) *pageOut = snapshotPage(scratch.file("page.png"));
    return picture;
  }
};

TEST_F(WindowFitOnXvfb, OnALaptopScreenItFitsFillsTheScreenAndSavesWhatItShows) {
  ScratchDirectory scratch;
  const RgbImage atOne = headlessPicture(scratch, "P", 720, 522);
  const RgbImage fullScreen = headlessPicture(scratch, "P", 1366, 768);
  ASSERT_EQ(atOne.width, 720);
  ASSERT_EQ(fullScreen.width, 1059);
  ASSERT_EQ(fullScreen.height, 768);

  XvfbServer server(xvfb, "1366x768x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string shots = scratch.file("shots");
  std::filesystem::create_directory(shots);
  ChildSpec launch =
      viewer(server.display(), {"--keys=P", std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs.plt"});
  launch.workingDirectory = shots;
  std::optional<ChildProcess> run;
  const std::string window = testing::startWindowedRun(run, launch, xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*run);

  // Scale 2 (1440 x 1044) does not fit 1366 x 768; scale 1 does, centred below the room for a title bar.
  const Geometry first = geometry(server.display(), window);
  EXPECT_EQ(first.width, 720);
  EXPECT_EQ(first.height, 522);
  EXPECT_GE(first.x, 0);
  EXPECT_GE(first.y, 30) << "no room for the title bar";
  EXPECT_LE(first.x + first.width, 1366);
  EXPECT_LE(first.y + first.height, 768);
  EXPECT_EQ(windowDiffers(server.display(), window, atOne), 0) << "at scale 1";

  // F11 fills the screen with the smoothly fitted picture; Alt+Enter gives the window back, and is no Enter (which
  // would switch the plot to its elevation cut).
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "F11"}));
  EXPECT_EQ(geometryBecomes(server.display(), window, {0, 0, 1366, 768}), (Geometry{0, 0, 1366, 768}));
  EXPECT_EQ(windowDiffers(server.display(), window, fullScreen), 0) << "full screen";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "alt+Return"}));
  EXPECT_EQ(geometryBecomes(server.display(), window, first), first);
  EXPECT_EQ(windowDiffers(server.display(), window, atOne), 0) << "after Alt+Enter";
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "alt+Return"}));
  EXPECT_EQ(geometryBecomes(server.display(), window, {0, 0, 1366, 768}), (Geometry{0, 0, 1366, 768}));

  // Ctrl+S saves the full-screen picture and the title says where.
  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "ctrl+s"}));
  std::string title;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    const ChildResult name = testing::runChild(toolSpec(server.display(), {xdotool, "getwindowname", window}));
    title = name.out.substr(0, name.out.find('\n'));
    if (title.starts_with("lobeview - saved ")) break;
    std::this_thread::sleep_for(50ms);
  }
  std::smatch saved;
  ASSERT_TRUE(std::regex_match(title, saved, std::regex("lobeview - saved (.*/(lobeview-\\d{8}-\\d{6}\\.png))")))
      << title;
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::path(saved[1].str()).parent_path()),
            std::filesystem::canonical(shots));
  RgbImage picture;
  ASSERT_TRUE(decodeRgb(readFileBytes(shots + "/" + saved[2].str()), picture));
  EXPECT_EQ(differences(picture, fullScreen, 0), 0) << "not the picture shown";
  EXPECT_EQ(picture.width, 1059);

  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(run->wait(15s)) << "lobeview did not end on Esc";
  EXPECT_EQ(run->result().status, 0) << run->result().err;
}

// The level of the picture pixel (i, j) of size w x h: the page's lit share of the pixel's box, each page pixel
// 1 x 1.5, in the green phosphor's colour.
double averagedGreen(const PageBytes& page, int w, int h, int i, int j) {
  const double x0 = double(i) * kPageWidth / w, x1 = double(i + 1) * kPageWidth / w;
  const double y0 = double(j) * kPageHeight / h, y1 = double(j + 1) * kPageHeight / h;
  double lit = 0;
  for (int y = int(y0); y < y1 && y < kPageHeight; ++y)
    for (int x = int(x0); x < x1 && x < kPageWidth; ++x)
      if ((pageRow(page, y)[x / 8] >> (7 - x % 8)) & 1)
        lit += (std::min(x1, x + 1.0) - std::max(x0, double(x))) * (std::min(y1, y + 1.0) - std::max(y0, double(y)));
  return 255.0 * lit / ((x1 - x0) * (y1 - y0));
}

TEST_F(WindowFitOnXvfb, ResizedToHalfALaptopItShowsEveryPageColumnAveraged) {
  ScratchDirectory scratch;
  PageBytes page{};
  const RgbImage half = headlessPicture(scratch, "", 683, 495, &page);
  ASSERT_EQ(half.width, 683);
  ASSERT_EQ(half.height, 495);
  // The picture is the page averaged (green: 255 in the green channel where lit), within a level of rounding.
  long far = 0;
  for (int j = 0; j < half.height; ++j)
    for (int i = 0; i < half.width; ++i)
      far += std::abs(half.rgb[(std::size_t(j) * half.width + i) * 3 + 1] - averagedGreen(page, 683, 495, i, j)) > 1.0;
  EXPECT_EQ(far, 0) << "picture pixels further than a level from the page's average";

  XvfbServer server(xvfb, "1366x768x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  std::optional<ChildProcess> run;
  const std::string window = testing::startWindowedRun(run, viewer(server.display(), {"examples/yagi3_20m_fs.plt"}),
                                                       xdotool, server.display());
  ASSERT_FALSE(window.empty()) << "no lobeview window appeared: " << testing::whyNoWindow(*run);
  testing::runChild(toolSpec(server.display(), {xdotool, "windowsize", window, "683", "495"}));
  const Geometry resized = geometryBecomes(
      server.display(), window, {geometry(server.display(), window).x, geometry(server.display(), window).y, 683, 495});
  EXPECT_EQ(resized.width, 683);
  EXPECT_EQ(windowDiffers(server.display(), window, half), 0) << "the window at 683 x 495";
  // Taller than its shape: the same picture, centred on black.
  testing::runChild(toolSpec(server.display(), {xdotool, "windowsize", window, "683", "600"}));
  EXPECT_EQ(windowDiffers(server.display(), window, half), 0) << "the window at 683 x 600";

  testing::runChild(toolSpec(server.display(), {xdotool, "key", "--window", window, "Escape"}));
  ASSERT_TRUE(run->wait(15s)) << "lobeview did not end on Esc";
  EXPECT_EQ(run->result().status, 0);
}

}  // namespace
}  // namespace lobeview
