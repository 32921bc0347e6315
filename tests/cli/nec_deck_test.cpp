// NEC input decks and nec2c outputs opened as the user has them: a deck of any name run through the real nec2c into
// a private temporary output that is gone afterwards, nec2c's refusal quoted, the advice where nec2c is missing, and
// a base name finding NAME.out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/child_process.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

using testing::ChildResult;
using testing::ChildSpec;
using testing::readFileBytes;
using testing::ScratchDirectory;
using testing::writeFile;

constexpr char kDeck[] = "dipole_20m_fs.nec";

class NecDeck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/nec2c")) GTEST_SKIP() << "nec2c is not installed";
    std::filesystem::create_directory(tmp());
  }

  std::string tmp() const { return dir.file("tmp"); }

  ChildResult run(std::vector<std::string> args, const testing::EnvironmentChanges& environment = {}) {
    ChildSpec launch;
    launch.argv.push_back(LOBEVIEW_BINARY);
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.workingDirectory = dir.path();
    launch.environment["TMPDIR"] = tmp();  // where the private output must come and go
    for (const auto& [name, value] : environment) launch.environment[name] = value;
    ChildResult result = testing::runChild(launch);
    EXPECT_FALSE(result.timedOut) << result.err;
    return result;
  }

  // nec2c's own output of the example deck, as a user would make it.
  void runNec2c(const std::string& output) {
    ChildSpec nec;
    nec.argv = {"/usr/bin/nec2c", "-i", testing::sourcePath(std::string("examples/") + kDeck), "-o", dir.file(output)};
    ASSERT_EQ(testing::runChild(nec).status, 0);
  }

  void expectNothingLeftInTmp() {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp())) left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
  }

  ScratchDirectory dir;
};

// A deck is recognised by its content whatever its name holds (blanks, a ";", a "$(...)": nothing is run through a
// shell), at the command line and at the comparison prompt, and shows what nec2c's own output of it shows.
TEST_F(NecDeck, IsRunThroughNec2cAndShownAsItsOutput) {
  const std::string deckName = "my dipole; $(touch pwned).txt";
  std::filesystem::copy_file(testing::sourcePath(std::string("examples/") + kDeck), dir.file(deckName));
  runNec2c("by_hand.out");

  ChildResult byHand = run({"--driver=headless", "--snapshot=" + dir.file("by_hand.png"), "by_hand.out"});
  ASSERT_EQ(byHand.status, 0) << byHand.err;
  ChildResult deck = run({"--driver=headless", "--snapshot=" + dir.file("deck.png"), deckName});
  ASSERT_EQ(deck.status, 0) << deck.err;
  EXPECT_EQ(readFileBytes(dir.file("deck.png")), readFileBytes(dir.file("by_hand.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
  expectNothingLeftInTmp();

  // At the comparison prompt: the deck becomes the second antenna.
  ChildResult compared = run({"--driver=headless", "--keys=A" + deckName + "{Enter}",
                              "--snapshot=" + dir.file("compared.png"), "by_hand.out"});
  ASSERT_EQ(compared.status, 0) << compared.err;
  EXPECT_EQ(readFileBytes(dir.file("compared.png")), readFileBytes(dir.file("by_hand.png")));
  expectNothingLeftInTmp();
}

// nec2c's temporary files are private while it runs (0700 directory, 0600 output) and gone when the viewer is ended
// by a signal during the run. The nec2c on PATH here notes what it sees, sends the signal, then runs the real one.
TEST_F(NecDeck, TemporaryOutputIsPrivateAndRemovedOnASignal) {
  std::filesystem::copy_file(testing::sourcePath(std::string("examples/") + kDeck), dir.file(kDeck));
  const std::string bin = dir.file("bin");
  std::filesystem::create_directory(bin);
  writeFile(bin + "/nec2c",
            "#!/bin/sh\n"
            "out=$4\n"
            "stat -c %a \"$(dirname \"$out\")\" \"$out\" > \"" +
                dir.file("modes") +
                "\"\n"
                "kill -TERM $PPID\n"
                "exec /usr/bin/nec2c \"$@\"\n");
  std::filesystem::permissions(bin + "/nec2c", std::filesystem::perms::owner_all);
  ChildResult r = run({"--driver=headless", kDeck}, {{"PATH", bin + ":/usr/bin:/bin"}});
  EXPECT_EQ(r.status, 128 + 15) << r.err;
  EXPECT_EQ(readFileBytes(dir.file("modes")), "700\n600\n");
  expectNothingLeftInTmp();
}

struct DeckFailureCase {
  const char* name;
  const char* deck;
  bool withNec2c;
  const char* reason;  // what the error output says after the file's name
};

void PrintTo(const DeckFailureCase& c, std::ostream* out) { *out << c.name; }

class DeckFailure : public NecDeck, public ::testing::WithParamInterface<DeckFailureCase> {};

TEST_P(DeckFailure, SaysWhyAndEndsTheRun) {
  const DeckFailureCase& c = GetParam();
  writeFile(dir.file("bad.nec"), c.deck);
  testing::EnvironmentChanges environment;
  if (!c.withNec2c) environment["PATH"] = dir.file("nowhere");
  const ChildResult r = run({"--driver=headless", "bad.nec"}, environment);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string("bad.nec: ") + c.reason + "\n");
  EXPECT_EQ(r.out.substr(0, 18), "Error in plot file");
  expectNothingLeftInTmp();
}

INSTANTIATE_TEST_SUITE_P(
    Decks, DeckFailure,
    ::testing::Values(DeckFailureCase{"refusedByNec2c", "CM bad\nCE\nGW 1 0 0 0 0\nEN\n", true,
                                      "nec2c stopped before a pattern was computed: GEOMETRY DATA CARD ERROR"},
                      DeckFailureCase{"withoutNec2c", "CM dipole\nCE\nGW 1 21 0 -5 0 0 5 0 0.001\nGE 0\nEN\n", false,
                                      "a NEC input deck, and nec2c is not installed (Debian: apt-get install "
                                      "nec2c); or run nec2c -i bad.nec -o bad.out elsewhere and open bad.out"}),
    [](const auto& info) { return std::string(info.param.name); });

// "yagi" opens yagi.out when there is no yagi.plt in any letter case; a plot file of the name still wins.
TEST_F(NecDeck, BaseNameFindsTheOutputWhenThereIsNoPlotFile) {
  runNec2c("yagi.out");
  runNec2c("shown.out");
  ASSERT_EQ(run({"--driver=headless", "--snapshot=" + dir.file("out.png"), "shown.out"}).status, 0);
  const ChildResult r = run({"--driver=headless", "--snapshot=" + dir.file("base.png"), "yagi"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFileBytes(dir.file("base.png")), readFileBytes(dir.file("out.png")));

  std::filesystem::copy_file(testing::sourcePath("examples/yagi3_20m_fs.plt"), dir.file("Yagi.PLT"));
  ASSERT_EQ(run({"--driver=headless", "--snapshot=" + dir.file("plt.png"), "Yagi.PLT"}).status, 0);
  ASSERT_EQ(run({"--driver=headless", "--snapshot=" + dir.file("base.png"), "yagi"}).status, 0);
  EXPECT_EQ(readFileBytes(dir.file("base.png")), readFileBytes(dir.file("plt.png")));
}

}  // namespace
}  // namespace lobeview
