// Which program runs a front-end: the statically linked lobeview keeps the batch runs, and hands every run that may
// load a library at run time (SDL for the window, libchafa and libedit for the terminal) to the same program linked
// with the shared libraries, where the build made one (LOBEVIEW_FRONT_END_BINARY; else lobeview itself).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "reliability/played_terminal.h"
#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 60s;  // generous: the sanitizer build on a busy machine
constexpr char kFilePrompt[] = "Enter plot filename [or <Enter> to list plot files]: ";

std::string programOf(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

std::string canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

// A terminal run (the file prompt on the played terminal) is the front-end program's.
TEST(FrontEndProgram, ATerminalRunIsTheProgramLinkedWithTheSharedLibraries) {
  for (const std::string driver : {"--driver=terminal", "--driver=headless"}) {
    SCOPED_TRACE(driver);
    ScratchDirectory dir;
    PlayedTerminal t(TerminalPart{}, {driver}, dir.path());
    ASSERT_TRUE(t.readUntilShown(kFilePrompt, 0, kDeadline)) << t.output();
    EXPECT_EQ(programOf(t.pid()), canonical(LOBEVIEW_FRONT_END_BINARY));
  }  // the played terminal ends the run
}

// A headless run whose input is not a terminal stays in lobeview itself, whichever way it was linked: seen at its
// file prompt, which comes after any hand-over.
TEST(FrontEndProgram, AHeadlessRunFromAPipeStaysInTheProgramStarted) {
  int input[2], output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(output), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    for (const int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
    ::execl(LOBEVIEW_BINARY, LOBEVIEW_BINARY, "--driver=headless", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  std::string shown;
  const auto start = std::chrono::steady_clock::now();
  while (shown.find(kFilePrompt) == std::string::npos && std::chrono::steady_clock::now() - start < kDeadline) {
    pollfd ready{output[0], POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char bytes[512];
    const ssize_t got = ::read(output[0], bytes, sizeof bytes);
    if (got <= 0) break;
    shown.append(bytes, std::size_t(got));
  }
  EXPECT_NE(shown.find(kFilePrompt), std::string::npos) << shown;
  EXPECT_EQ(programOf(child), canonical(LOBEVIEW_BINARY));
  ::close(input[1]);  // the end of its input ends the run
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace
}  // namespace lobeview::testing
