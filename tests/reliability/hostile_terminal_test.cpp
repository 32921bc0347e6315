// The terminal driver against a terminal that lies and a user who pastes: lobeview runs on a pseudo-terminal played
// by the test (played_terminal.h). A terminal may say its text area or its largest sixel image is INT_MAX pixels;
// a paste may hold 10,000 keys or 100,000 arrows; signals may stop or end the run. In every case the picture stays
// of a sane size, the terminal is sent only what changed, Esc ends the run promptly, and the terminal is given back
// as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "reliability/played_terminal.h"
#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 60s;  // generous: the sanitizer build on a busy machine
constexpr char kLeaveScreen[] = "\x1b[?1049l";
constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kFilePrompt[] = "Enter plot filename [or <Enter> to list plot files]: ";

struct Scratch {
  ScratchDirectory dir;
  Scratch() {
    std::filesystem::copy_file(std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs.plt", dir.file("yagi.plt"));
  }
};

// The end of a sixel image or of kitty's last chunk: a whole picture is on the terminal.
bool pictureEnded(const PlayedTerminal& t, std::size_t from) {
  const std::string& out = t.output();
  const std::size_t start =
      std::min({out.find("\x1bP0;1;0q", from), out.find("\x1b_Ga=T", from), out.find("\x1b_Ga=f", from)});
  return start != std::string::npos && out.find("\x1b\\", start) != std::string::npos &&
         (out[start + 1] == 'P' || out.find("m=0;", start) != std::string::npos);
}

int ended(PlayedTerminal& t) { return t.finish(kDeadline); }

// Whether a program may put characters into its terminal's input: as root, or where the kernel still allows it.
bool tiocstiAllowed() {
  std::ifstream legacy("/proc/sys/dev/tty/legacy_tiocsti");
  char allowed = '1';
  legacy >> allowed;
  return geteuid() == 0 || allowed != '0';
}

TEST(HostileTerminal, SizesOfIntMaxGiveAPictureOfASaneSizeAndEscStillEndsTheRun) {
  for (const bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "kitty" : "sixel");
    Scratch s;
    TerminalPart part;
    part.kitty = kitty;
    part.textAreaAnswer = "\x1b[4;2147483647;2147483647t";
    part.sixelSizeAnswer = "\x1b[?2;0;2147483647;2147483647S";
    PlayedTerminal t(part, {"--driver=terminal", "yagi.plt"}, s.dir.path());
    ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, 0); }, kDeadline)) << t.outputSize() << " bytes";
    // At most an 8K screen's picture: scale 11, 7920 x 5742 pixels.
    const std::smatch size = [&] {
      std::smatch m;
      std::regex_search(t.output(), m, std::regex("\"1;1;([0-9]+);([0-9]+)"));
      return m;
    }();
    if (!kitty) {
      ASSERT_FALSE(size.empty());
      EXPECT_LE(std::stol(size[1]), 8192);
      EXPECT_LE(std::stol(size[2]), 8192);
    }
    EXPECT_LT(t.outputSize(), 64u << 20);
    t.type("\x1b");
    EXPECT_EQ(ended(t), 0);
    EXPECT_NE(t.output().rfind(kLeaveScreen), std::string::npos);
    EXPECT_TRUE(sameModes(t.modes(), t.found()));
  }
}

TEST(HostileTerminal, UnknownKeysSendOnlyTheCellsThatChanged) {
  for (const bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "kitty" : "sixel");
    Scratch s;
    TerminalPart part;
    part.kitty = kitty;
    PlayedTerminal t(part, {"--driver=terminal", "yagi.plt"}, s.dir.path());
    ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, 0); }, kDeadline));
    const std::size_t picture = t.outputSize();
    // The first unknown key shows the hint: a band of a text row or two (with kitty, those rows written into the
    // image shown), not the picture (was: kitty's whole picture).
    t.type("z");
    ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, picture); }, kDeadline));
    const std::size_t hint = t.outputSize() - picture;
    EXPECT_LT(hint * 5, picture) << "the hint took " << hint << " bytes, the whole picture " << picture;
    if (kitty) {
      EXPECT_NE(t.output().find("\x1b_Ga=f,r=1,x=0,y=", picture), std::string::npos);
    }
    // 10,000 more change nothing: nothing more is sent (was: the whole picture each, 196.5 MB).
    const std::size_t before = t.outputSize();
    t.type(std::string(10000, 'z'));
    t.type("\x1b");
    EXPECT_EQ(ended(t), 0);
    EXPECT_LT(t.outputSize() - before, picture) << t.outputSize() - before << " bytes for 10,000 keys";
  }
}

TEST(HostileTerminal, EscTypedAfterAPasteOfAHundredThousandArrowsEndsTheRun) {
  Scratch s;
  PlayedTerminal t(TerminalPart{}, {"--driver=terminal", "yagi.plt"}, s.dir.path());
  ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, 0); }, kDeadline));
  const std::size_t picture = t.outputSize();
  std::string paste;
  for (int i = 0; i < 100000; ++i) paste += "\x1b[C";
  t.type(paste + "P\x1b");
  EXPECT_EQ(ended(t), 0);
  // Keys that arrive together are drawn once: the picture goes out a few times, not 100,000 times (was: 1,375 whole
  // pictures, 26.8 MB). How often the terminal's input runs dry between the test's writes depends on the machine's
  // load (a busy one gave 9), hence the room.
  EXPECT_LT(t.outputSize() - picture, 40 * picture) << t.outputSize() - picture << " bytes";
}

// A signal that ends a process whatever the viewer does gives the terminal back first: raw mode, the alternate
// screen and the hidden cursor (was: left so for SIGQUIT, SIGUSR1, SIGALRM and SIGPIPE).
class FatalSignal : public ::testing::TestWithParam<int> {};

TEST_P(FatalSignal, GivesTheTerminalBackAndTakesItsDefaultCourse) {
  const int signalNumber = GetParam();
  Scratch s;
  PlayedTerminal t(TerminalPart{}, {"--driver=terminal", "yagi.plt"}, s.dir.path());
  ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, 0); }, kDeadline));
  EXPECT_FALSE(sameModes(t.modes(), t.found()));  // raw while the picture is shown
  const std::size_t before = t.outputSize();
  kill(t.pid(), signalNumber);
  const int status = ended(t);
  EXPECT_EQ(status, -1 - signalNumber) << "the run should end by the signal itself";
  EXPECT_NE(t.output().find(kLeaveScreen, before), std::string::npos);
  EXPECT_NE(t.output().find("\x1b[?25h", before), std::string::npos);
  EXPECT_TRUE(sameModes(t.modes(), t.found()));
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal, ::testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE),
                         [](const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); });

// A stop (kill -TSTP, as a job control shell sends for Ctrl-Z) gives the terminal back to the shell; fg (SIGCONT)
// takes it again and draws the page; the run then goes on and ends on Esc.
TEST(HostileTerminal, AStopGivesTheTerminalBackAndTheContinuedRunDrawsThePageAgain) {
  Scratch s;
  TerminalPart job;
  job.asAJob = true;
  PlayedTerminal t(job, {"--driver=terminal", "yagi.plt"}, s.dir.path());
  ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, 0); }, kDeadline));
  const termios raw = t.modes();
  std::size_t before = t.outputSize();
  kill(t.pid(), SIGTSTP);
  ASSERT_TRUE(t.waitUntilStopped(kDeadline));
  ASSERT_TRUE(t.readUntilShown(kLeaveScreen, before, kDeadline));
  EXPECT_TRUE(sameModes(t.modes(), t.found()));
  before = t.outputSize();
  kill(t.pid(), SIGCONT);
  ASSERT_TRUE(t.readUntilShown(kEnterScreen, before, kDeadline));
  ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, before); }, kDeadline)) << "no picture after fg";
  EXPECT_TRUE(sameModes(t.modes(), raw));
  t.type("\x1b");
  EXPECT_EQ(ended(t), 0);
  EXPECT_TRUE(sameModes(t.modes(), t.found()));
}

// The names Tab lists come out escaped as every other output: a name's escape sequences neither retitle nor clear
// the terminal, and a line end in a name does not break the listing.
TEST(HostileTerminal, TabListsNamesWithTheirControlCharactersEscaped) {
  Scratch s;
  for (const char* name : {"a\x1b]0;owned\x07.plt", "a\x1b[2J.plt",
                           "a\xc2\x9b"
                           "31m.plt",
                           "a\nb.plt"})
    std::filesystem::copy_file(s.dir.file("yagi.plt"), s.dir.file(name));
  PlayedTerminal t(TerminalPart{}, {"--driver=terminal"}, s.dir.path());
  ASSERT_TRUE(t.readUntilShown(kFilePrompt, 0, kDeadline)) << t.output();
  const std::size_t before = t.outputSize();
  t.type("a\t");
  // The listing may come in pieces and in any order: wait for each name.
  for (const char* escaped : {"a\\x0ab.plt", "a\\x1b[2J.plt", "a\\x1b]0;owned\\x07.plt", "a\\u009b31m.plt"})
    ASSERT_TRUE(t.readUntilShown(escaped, before, kDeadline)) << escaped << " in " << t.output().substr(before);
  const std::string listed = t.output().substr(before);
  EXPECT_EQ(listed.find("\x1b]0;"), std::string::npos);
  EXPECT_EQ(listed.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(listed.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(listed.find("a\nb"), std::string::npos);
}

// An answer to the questions about pictures that comes after the questions were given up or answered (tmux passes
// them again, a slow link) is not typed into the file prompt (was: "62;4;22cyagi", File not found).
TEST(HostileTerminal, ALateAnswerIsNotTypedIntoThePrompt) {
  Scratch s;
  TerminalPart part;
  part.lateAnswer = "\x1b[?62;4;22c\x1b[4;768;1024t\x1b_Gi=31;OK\x1b\\";
  PlayedTerminal t(part, {"--driver=terminal"}, s.dir.path());
  ASSERT_TRUE(t.readUntilShown(kFilePrompt, 0, kDeadline)) << t.output();
  t.readUntil([] { return false; }, 300ms);  // the late answer reaches the prompt first
  const std::size_t before = t.outputSize();
  t.type("yagi\r");
  ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, before); }, kDeadline)) << t.output().substr(before);
  EXPECT_EQ(t.output().find("File not found", before), std::string::npos);
  t.type("\x1b");
  EXPECT_EQ(ended(t), 0);
  EXPECT_EQ(t.unreadInput(), 0);
}

// Answers that come after the run's last read (a second answer through tmux, a slow link) are not left for the shell,
// which would show them as typed ("62;4;22c" at its prompt): the run ends by asking the terminal's status, drops the
// answers that come before its answer, and gives back what was typed meanwhile (was: all of it left unread).
TEST(HostileTerminal, AnswersAfterTheRunAreNotLeftForTheShell) {
  Scratch s;
  TerminalPart part;
  const std::string typed = "ls\r";
  part.statusAnswer = "\x1b[?62;4;22c\x1b[4;768;1024t\x1b_Gi=31;OK\x1b\\" + typed + "\x1b[0n";
  PlayedTerminal t(part, {"--driver=terminal", "yagi"}, s.dir.path());
  ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, 0); }, kDeadline)) << t.output();
  t.type("\x1b");
  EXPECT_EQ(ended(t), 0);
  EXPECT_NE(t.output().find("\x1b[5n"), std::string::npos);
  // What was typed goes back to the terminal's input where the kernel lets a program do so (TIOCSTI).
  EXPECT_EQ(t.unreadInput(), tiocstiAllowed() ? int(typed.size()) : 0);
}

// An endless editrc (EDITRC=/dev/zero, a FIFO nobody writes, a file of 64 MiB) is not read: the prompt appears
// at once (was: never; /dev/zero read 6.1 GB in 6 s).
TEST(HostileTerminal, AnEndlessEditrcDoesNotHoldThePromptBack) {
  Scratch s;
  const std::string fifo = s.dir.file("editrc.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = s.dir.file("large.editrc");
  writeLargeFile(large, "bind -e\n", '#', 64u << 20, "\n");
  for (const std::string& editrc : {std::string("/dev/zero"), fifo, large}) {
    SCOPED_TRACE(editrc);
    TerminalPart part;
    part.environment = {"EDITRC=" + editrc};
    PlayedTerminal t(part, {"--driver=terminal"}, s.dir.path());
    ASSERT_TRUE(t.readUntilShown(kFilePrompt, 0, kDeadline)) << t.output();
    t.type("yagi\r");
    ASSERT_TRUE(t.readUntil([&] { return pictureEnded(t, 0); }, kDeadline));
    t.type("\x1b");
    EXPECT_EQ(ended(t), 0);
  }
}

}  // namespace
}  // namespace lobeview::testing
