// A sweep through the program itself, on a real nec2c run of a deck swept over four frequencies: PgDn gives the
// pages --frequency gives, --all-frequencies writes a picture per frequency named as the plot files are, and
// --animate one GIF whose frames are those pictures' pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/child_process.h"
#include "pldriver/animation.h"
#include "pldriver/page_output.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::readFileBytes;

class SweepPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string deck = testing::sourcePath("tests/report/decks/vertical_sweep_gnd.nec");
    const std::string command = "nec2c -i '" + deck + "' -o '" + dir.file("sweep.out") + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    (void)status;  // nec2c's exit status says nothing reliable; its output does
  }
  testing::ChildResult run(std::vector<std::string> args) {
    testing::ChildSpec launch;
    launch.argv = {LOBEVIEW_BINARY, "--driver=headless"};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.argv.push_back("sweep.out");
    launch.workingDirectory = dir.path();
    testing::ChildResult result = testing::runChild(launch);
    EXPECT_EQ(result.status, 0) << result.err;
    return result;
  }
  std::vector<unsigned char> bytes(const std::string& name) {
    const std::string text = readFileBytes(dir.file(name));
    return {text.begin(), text.end()};
  }
  testing::ScratchDirectory dir;
};

const std::vector<std::string> kNames = {"14000kHz", "14100kHz", "14200kHz", "14300kHz"};

TEST_F(SweepPictures, PgDnGivesThePagesOfTheFrequencyChosenAtStart) {
  for (const std::string view : {"", "P", "{Enter}"}) {
    run({"--keys=" + view + "{PgDn}{PgDn}", "--dump=stepped.bin"});
    run({"--keys=" + view, "--frequency=14.2", "--dump=chosen.bin"});
    EXPECT_EQ(bytes("stepped.bin"), bytes("chosen.bin")) << view;
    const testing::ChildResult note = run({"--keys=" + view, "--dump=first.bin"});
    EXPECT_NE(note.err.find("PgDn and PgUp step through the sweep"), std::string::npos) << note.err;
    EXPECT_NE(bytes("first.bin"), bytes("chosen.bin"));
  }
}

TEST_F(SweepPictures, EveryFrequencyAPictureAndAnAnimationOfTheirPages) {
  run({"--keys=P", "--all-frequencies", "--snapshot=view.png", "--animate=sweep.gif", "--dump=after.bin"});
  std::vector<PageBytes> snapshots;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    PageBytes page{};
    ASSERT_TRUE(decodePagePng(bytes("view_" + kNames[i] + ".png"), page)) << kNames[i];
    snapshots.push_back(page);
    // Each is the snapshot of that frequency chosen at the start.
    run({"--keys=P", "--frequency=14." + std::to_string(i) + "00", "--snapshot=one.png"});
    EXPECT_EQ(bytes("one.png"), bytes("view_" + kNames[i] + ".png")) << kNames[i];
  }
  EXPECT_NE(snapshots[0], snapshots[3]);
  std::vector<PageBytes> frames;
  ASSERT_TRUE(decodePagesGif(bytes("sweep.gif"), frames));
  ASSERT_EQ(frames.size(), kNames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_TRUE(frames[i] == snapshots[i]) << "frame " << i;
  // The run ends at the frequency it showed: the dump is the first frequency's.
  run({"--keys=P", "--dump=first.bin"});
  EXPECT_EQ(bytes("after.bin"), bytes("first.bin"));
}

TEST_F(SweepPictures, TheAnimationRunsFromTheFirstFrequencyWhicheverIsShown) {
  std::vector<PageBytes> frames;
  run({"--frequency=14.1", "--animate=sweep.gif", "--snapshot=shown.png"});
  ASSERT_TRUE(decodePagesGif(bytes("sweep.gif"), frames));
  ASSERT_EQ(frames.size(), 4u);
  PageBytes page{};
  ASSERT_TRUE(decodePagePng(bytes("shown.png"), page));
  EXPECT_TRUE(frames[1] == page);
}

// --each with --all-frequencies: every sweep's frequencies pictured from one read of its output, named after the
// word and the frequency; a plot file among them gives its one picture. Each is the picture of a run of its own.
TEST_F(SweepPictures, EachWordsSweepPicturedFrequencyByFrequency) {
  std::filesystem::copy_file(dir.file("sweep.out"), dir.file("second.out"));
  const std::string plot = testing::sourcePath("examples/yagi3_20m_fs.plt");
  testing::ChildSpec launch;
  launch.workingDirectory = dir.path();
  launch.argv = {LOBEVIEW_BINARY,          "--driver=headless", "--keys=P", "--each",    "--all-frequencies",
                 "--snapshot=each_{}.png", "sweep.out",         plot,       "second.out"};
  const testing::ChildResult result = testing::runChild(launch);
  ASSERT_EQ(result.status, 0) << result.err;
  run({"--keys=P", "--all-frequencies", "--snapshot=one.png"});
  for (const std::string base : {"sweep", "second"})
    for (const std::string& name : kNames)
      EXPECT_EQ(bytes("each_" + base + "_" + name + ".png"), bytes("one_" + name + ".png")) << base << " " << name;
  launch.argv = {LOBEVIEW_BINARY, "--driver=headless", "--keys=P", "--snapshot=plot.png", plot};
  ASSERT_EQ(testing::runChild(launch).status, 0);
  EXPECT_EQ(bytes("each_yagi3_20m_fs.png"), bytes("plot.png"));
}

TEST(Animation, APlotFileIsOneFrame) {
  testing::ScratchDirectory dir;
  testing::ChildSpec launch;
  launch.argv = {LOBEVIEW_BINARY, "--driver=headless", "--animate=one.gif", "--snapshot=one.png",
                 testing::sourcePath("examples/yagi3_20m_fs.plt")};
  launch.workingDirectory = dir.path();
  ASSERT_EQ(testing::runChild(launch).status, 0);
  const std::string gif = readFileBytes(dir.file("one.gif"));
  const std::string png = readFileBytes(dir.file("one.png"));
  std::vector<PageBytes> frames;
  ASSERT_TRUE(decodePagesGif({gif.begin(), gif.end()}, frames));
  ASSERT_EQ(frames.size(), 1u);
  PageBytes page{};
  ASSERT_TRUE(decodePagePng({png.begin(), png.end()}, page));
  EXPECT_TRUE(frames[0] == page);
}

}  // namespace
}  // namespace lobeview
