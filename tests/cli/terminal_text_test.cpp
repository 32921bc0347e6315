// The plot in text characters, for terminals that show no pictures: the cells it takes, every page column and row
// showing in it, and the real thing in tmux without passthrough (read back with capture-pane, held against the text
// plot of the headless page, with the message that names the setting); and a default-size xterm -ti vt340, whose
// 80 x 24 cells are too small for scale 1, showing the whole picture area-averaged with a row to spare.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/child_process.h"
#include "cli/x_session.h"
#include "display/picture_scale.h"
#include "pldriver/terminal_text_plot.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using namespace std::chrono_literals;
using testing::ChildResult;
using testing::ChildSpec;
using testing::findProgram;
using testing::headlessPage;
using testing::readFileBytes;
using testing::ScratchDirectory;

constexpr auto kDeadline = 30s;

void light(PageBytes& page, int x, int y) {
  page[pixel_mapping::rowOffset(unsigned(y)) + unsigned(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
}

// Whether a line has a character with a dot (anything but a space or the empty braille cell).
bool inked(const std::string& line) {
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == ' ') {
      ++i;
    } else if (c == 0xe2 && i + 2 < line.size() && line.compare(i, 3, "\u2800") == 0) {
      i += 3;
    } else {
      return true;
    }
  }
  return false;
}

// The characters (code points) of a UTF-8 line.
std::size_t characters(const std::string& line) {
  std::size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return n;
}

TEST(TextPlot, TakesTheLargestCellsOfThePictureShape) {
  struct Case {
    const char* name;
    int columns, rows, cellWidth, cellHeight;
    TextPlotCells cells;
  };
  const Case cases[] = {
      {"80 x 24, cells of unknown size", 80, 24, 0, 0, {66, 24}},
      {"the height decides", 200, 30, 0, 0, {83, 30}},
      {"the width decides", 60, 50, 0, 0, {60, 22}},
      {"square cells", 200, 40, 10, 10, {55, 40}},
      {"xterm's 6 x 13", 80, 23, 6, 13, {69, 23}},
      {"one cell", 1, 1, 0, 0, {3, 1}},
  };
  for (const Case& c : cases) {
    const TextPlotCells cells = textPlotCells(c.columns, c.rows, c.cellWidth, c.cellHeight);
    EXPECT_TRUE(cells.columns <= std::max(c.columns, 1) && cells.rows <= c.rows) << c.name;
    EXPECT_EQ(cells.columns, std::min(c.cells.columns, c.columns)) << c.name;
    EXPECT_EQ(cells.rows, c.cells.rows) << c.name;
  }
}

// A page column or row lit alone shows in the text plot, wherever it is: no page pixel falls between the dots.
TEST(TextPlot, EveryPageColumnAndRowShows) {
  std::string reason;
  if (!textPlotAvailable(reason)) GTEST_SKIP() << reason;
  const TextPlotCells cells{66, 24};
  for (int c = 0; c < kPageWidth; c += 3) {
    PageBytes page{};
    for (int y = 0; y < kPageHeight; ++y) light(page, c, y);
    const std::vector<std::string> lines = textPlotLines(page, cells);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_TRUE(inked(lines[12])) << "page column " << c;
  }
  for (int r = 0; r < kPageHeight; r += 2) {
    PageBytes page{};
    for (int x = 0; x < kPageWidth; ++x) light(page, x, r);
    bool shown = false;
    for (const std::string& line : textPlotLines(page, cells)) shown |= inked(line);
    EXPECT_TRUE(shown) << "page row " << r;
  }
}

class TmuxWithoutPassthrough : public ::testing::Test {
 protected:
  std::string tmux;
  ScratchDirectory scratch;
  void SetUp() override {
    tmux = findProgram("tmux");
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    std::string reason;
    ASSERT_TRUE(textPlotAvailable(reason)) << reason << " (scripts/packages.txt)";
  }
  void TearDown() override { run({"kill-server"}); }

  ChildResult run(std::vector<std::string> args) const {
    ChildSpec launch;
    launch.argv = {tmux, "-S", scratch.file("tmux.sock"), "-f", "/dev/null"};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    for (const char* name : {"TMUX", "TMUX_PANE"}) launch.environment[name] = std::nullopt;
    return testing::runChild(launch);
  }

  std::vector<std::string> pane() const {
    const std::string out = run({"capture-pane", "-p", "-t", "plot"}).out;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < out.size();) {
      const std::size_t end = out.find('\n', at);
      lines.push_back(out.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return lines;
  }

  // The pane once it shows the text plot of the page (rows of braille from the top, the note on the pane's last
  // row), checked to fit width x height; what it showed when the time is up otherwise.
  std::string paneShows(const PageBytes& page, int width, int height) const {
    std::string last;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> lines = pane();
      std::size_t rows = 0;
      // A braille cell (U+2800 to U+28FF) is E2 A0..A3 xx in UTF-8.
      const auto braille = [](const std::string& line) {
        return line.size() >= 2 && line[0] == '\xe2' && (unsigned char)line[1] >= 0xa0 &&
               (unsigned char)line[1] <= 0xa3;
      };
      while (rows < lines.size() && braille(lines[rows])) ++rows;
      last.clear();
      for (const std::string& line : lines) last += line + "\n";
      if (rows > 0 && int(lines.size()) >= height &&
          lines[std::size_t(height - 1)] == "Pictures in tmux: set -g allow-passthrough on") {
        const int columns = int(characters(lines[0]));
        const std::vector<std::string> expected = textPlotLines(page, {columns, int(rows)});
        const bool fills = int(rows) == height - 1 || columns == width;
        if (columns <= width && int(rows) <= height - 1 && fills &&
            std::equal(expected.begin(), expected.end(), lines.begin()))
          return "";
      }
      std::this_thread::sleep_for(100ms);
    }
    return last;
  }
};

TEST_F(TmuxWithoutPassthrough, ThePlotIsDrawnInTextAndTheMessageNamesTheSetting) {
  const std::string script = "cd '" + std::string(LOBEVIEW_SOURCE_DIR) + "'\n'" + LOBEVIEW_BINARY +
                             "' --driver=terminal examples/yagi3_20m_fs.plt 2> '" + scratch.file("err") +
                             "'\necho $? > '" + scratch.file("status.part") + "'\nmv '" + scratch.file("status.part") +
                             "' '" + scratch.file("status") + "'\nsleep 60\n";
  testing::writeFile(scratch.file("run.sh"), script);
  ASSERT_EQ(run({"new-session", "-d", "-s", "plot", "-x", "100", "-y", "30", "sh " + scratch.file("run.sh")}).status,
            0);
  EXPECT_EQ(paneShows(headlessPage(scratch, ""), 100, 30), "") << "the first plot";
  run({"send-keys", "-t", "plot", "P"});
  EXPECT_EQ(paneShows(headlessPage(scratch, "P"), 100, 30), "") << "after P";
  // A smaller terminal gets the plot fitted again.
  ASSERT_EQ(run({"resize-window", "-t", "plot", "-x", "50", "-y", "20"}).status, 0);
  EXPECT_EQ(paneShows(headlessPage(scratch, "P"), 50, 20), "") << "at 50 x 20";
  run({"send-keys", "-t", "plot", "Escape"});
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!std::filesystem::exists(scratch.file("status")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(std::filesystem::exists(scratch.file("status"))) << "lobeview did not end on Esc";
  EXPECT_EQ(readFileBytes(scratch.file("status")), "0\n");
  EXPECT_EQ(readFileBytes(scratch.file("err")), "");
}

// A watched file that no longer reads is said on the terminal's last row, where the user looks, until it reads
// again; the plot stays as it was meanwhile.
TEST_F(TmuxWithoutPassthrough, AFileThatNoLongerReadsIsSaidOnTheLastRow) {
  const std::string examples = std::string(LOBEVIEW_SOURCE_DIR) + "/examples/";
  std::filesystem::copy_file(examples + "yagi3_20m_fs.plt", scratch.file("antenna.plt"));
  const std::string script = "cd '" + scratch.path() + "'\n'" + LOBEVIEW_BINARY +
                             "' --driver=terminal antenna.plt 2> '" + scratch.file("err") + "'\nsleep 60\n";
  testing::writeFile(scratch.file("run.sh"), script);
  ASSERT_EQ(run({"new-session", "-d", "-s", "plot", "-x", "100", "-y", "30", "sh " + scratch.file("run.sh")}).status,
            0);
  const PageBytes yagi = headlessPage(scratch, "");
  ASSERT_EQ(paneShows(yagi, 100, 30), "") << "the first plot";
  const std::vector<std::string> plotted = pane();

  testing::writeFile(scratch.file("antenna.plt"), "not a plot file\r\n");
  std::vector<std::string> lines;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    lines = pane();
    if (lines.size() >= 30 && lines[29].starts_with("antenna.plt:")) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_GE(lines.size(), 30u);
  EXPECT_EQ(lines[29], "antenna.plt:2: end of file where header line 2 was expected (the pattern shown is kept)");
  EXPECT_TRUE(std::equal(plotted.begin(), plotted.begin() + 29, lines.begin())) << "the plot must stay";

  testing::writeFile(scratch.file("antenna.plt"), readFileBytes(examples + "dipole_20m_fs.plt"));
  EXPECT_EQ(paneShows(headlessPage(scratch, "", examples + "dipole_20m_fs.plt"), 100, 30), "")
      << "the new plot, and tmux's note back on the last row";
  run({"send-keys", "-t", "plot", "Escape"});
}

// A default-size xterm -ti vt340 (80 x 24 cells of its default font, about 484 x 316 pixels): the picture is the
// one scaler's at the largest size that fits above the last row, as --picture-size writes it, in the terminal's
// sixel shades.
TEST(DefaultXtermVt340, TheWholePictureFitsAreaAveraged) {
  const std::string xvfb = findProgram("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  const std::string xterm = findProgram("xterm"), import = findProgram("import"), xdotool = findProgram("xdotool");
  ASSERT_FALSE(xterm.empty() || import.empty() || xdotool.empty()) << "xterm, ImageMagick and xdotool are needed";
  ScratchDirectory scratch;
  const std::string d = scratch.path();
  // The text area as the kernel has it (rows, columns, pixels across and down), then the viewer.
  testing::writeFile(scratch.file("run.sh"),
                     "cd '" + std::string(LOBEVIEW_SOURCE_DIR) + "'\npython3 -c 'import fcntl, struct, termios; " +
                         "print(*struct.unpack(\"4H\", fcntl.ioctl(0, termios.TIOCGWINSZ, bytes(8))))' > '" + d +
                         "/size.part'\nmv '" + d + "/size.part' '" + d + "/size'\n'" + LOBEVIEW_BINARY +
                         "' --driver=terminal --phosphor=green examples/yagi3_20m_fs.plt 2> '" + d +
                         "/err'\necho $? > '" + d + "/status'\n");
  testing::XvfbServer server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  ChildSpec launch;
  launch.argv = {xterm, "-ti", "vt340", "-title", "lobeview-vt340", "-e", "sh", scratch.file("run.sh")};
  launch.environment["DISPLAY"] = server.display();
  for (const char* name : {"TMUX", "TMUX_PANE", "WAYLAND_DISPLAY"}) launch.environment[name] = std::nullopt;
  launch.timeout = 120s;
  testing::ChildProcess terminal(launch);
  const ChildResult found = testing::runChild(
      testing::toolSpec(server.display(), {xdotool, "search", "--sync", "--name", "^lobeview-vt340$"}));
  ASSERT_EQ(found.status, 0) << "no xterm window appeared";
  const std::string window = found.out.substr(0, found.out.find('\n'));
  auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!std::filesystem::exists(scratch.file("size")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  int rows = 0, columns = 0, across = 0, down = 0;
  ASSERT_EQ(std::sscanf(readFileBytes(scratch.file("size")).c_str(), "%d %d %d %d", &rows, &columns, &across, &down),
            4);
  ASSERT_TRUE(rows > 1 && across > 0 && down > 0) << readFileBytes(scratch.file("size"));
  const int cell = down / rows;
  const PictureSize size = fittedPictureSize(across, std::min(down - cell, (rows - 1) * cell), true);
  EXPECT_LT(size.width, 720) << "a default xterm is smaller than scale 1";
  EXPECT_LE(size.height, (rows - 1) * cell) << "no row to spare below the picture";

  ChildSpec headless;
  headless.argv = {LOBEVIEW_BINARY,
                   "--driver=headless",
                   "--phosphor=green",
                   "--picture-size=" + std::to_string(size.width) + "x" + std::to_string(size.height),
                   "--picture=" + scratch.file("expected.png"),
                   "examples/yagi3_20m_fs.plt"};
  headless.workingDirectory = LOBEVIEW_SOURCE_DIR;
  ASSERT_EQ(testing::runChild(headless).status, 0);
  testing::RgbImage expected;
  ASSERT_TRUE(testing::decodeRgb(readFileBytes(scratch.file("expected.png")), expected));

  // The picture stands a pixel or two in from the window's edge; each channel within the sixel shades' step.
  long best = -1;
  deadline = std::chrono::steady_clock::now() + kDeadline;
  while (best != 0 && std::chrono::steady_clock::now() < deadline) {
    const ChildResult grab =
        testing::runChild(testing::toolSpec(server.display(), {import, "-window", window, "png:-"}));
    testing::RgbImage image;
    if (grab.status == 0 && testing::decodeRgb(grab.out, image)) {
      for (int top = 0; top <= 3 && best != 0; ++top) {
        for (int left = 0; left <= 3 && best != 0; ++left) {
          if (left + expected.width > image.width || top + expected.height > image.height) continue;
          long wrong = 0;
          for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
              for (int c = 0; c < 3; ++c)
                wrong += std::abs(int(image.rgb[(std::size_t(y + top) * image.width + x + left) * 3 + c]) -
                                  int(expected.rgb[(std::size_t(y) * expected.width + x) * 3 + c])) > 12;
          if (best < 0 || wrong < best) best = wrong;
        }
      }
    }
    if (best != 0) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(best, 0) << "channels further than the sixel shades' step from the picture (" << size.width << " x "
                     << size.height << "); lobeview said: " << readFileBytes(scratch.file("err"));
  testing::runChild(testing::toolSpec(server.display(), {xdotool, "windowfocus", "--sync", window}));
  testing::runChild(testing::toolSpec(server.display(), {xdotool, "key", "Escape"}));
  EXPECT_TRUE(terminal.wait(kDeadline)) << "lobeview did not end on Esc";
  EXPECT_EQ(readFileBytes(scratch.file("status")), "0\n");
}

}  // namespace
}  // namespace lobeview
