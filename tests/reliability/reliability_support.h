// Running the lobeview program as a hostile world would: in a directory of the test's making, as another user,
// with its standard input a pipe that stays open, with signals sent while it waits. Every wait is bounded; a child
// that outlives its bound is killed and reported as timed out.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_support.h"

namespace lobeview::testing {

// The lobeview program of this build.
std::string lobeviewBinary();

struct RunSpec {
  std::vector<std::string> args;  // after the program's name
  std::string workingDirectory;   // empty: the test's own
  std::string input;              // written to the standard input
  // When set, the standard input is this file instead (input is not used): for inputs too large to hold.
  std::string inputPath;
  bool keepInputOpen = false;       // the standard input stays open after the input (a user who has not typed yet)
  bool asUnprivilegedUser = false;  // run as nobody (65534) when the test runs as root
  // Changes to the environment: a value sets the variable, nullopt removes it.
  EnvironmentChanges environment;
  std::chrono::milliseconds timeout{60000};
};

struct RunOutcome {
  bool exited = false;  // ended with an exit status
  int status = -1;      // the exit status when exited
  int signal = 0;       // the signal that ended it when not exited
  bool timedOut = false;
  std::string out;
  std::string err;
  long maxRssKilobytes = 0;  // the child's peak resident set (getrusage of the child)
  double seconds = 0;        // from the start to the end (or the kill)
};

// A running lobeview. Its standard output and error go to files that can be read while it runs.
class RunningViewer {
 public:
  explicit RunningViewer(const RunSpec& launch);
  ~RunningViewer();  // kills the child if it still runs
  RunningViewer(const RunningViewer&) = delete;
  RunningViewer& operator=(const RunningViewer&) = delete;

  pid_t pid() const { return pid_; }
  // True once the standard output holds text (within the timeout).
  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout);
  std::string outputSoFar() const;
  std::string errorOutputSoFar() const;
  void sendSignal(int signalNumber);
  // Waits for the end; kills the child at the timeout (timedOut).
  RunOutcome finish(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int inputPipe_ = -1;
  std::string scratch_;
  std::chrono::steady_clock::time_point started_;
  bool ended_ = false;
};

RunOutcome runViewer(const RunSpec& launch);

// What the sanitizers or the C++ runtime say when something went wrong in the child.
bool reportsFault(const RunOutcome& outcome);

// head, then count copies of fill, then tail, written a megabyte at a time. The child's peak memory counts what
// the test process holds when it forks, so a large file is never held whole in the test's memory.
void writeLargeFile(const std::string& path, std::string_view head, char fill, std::size_t count,
                    std::string_view tail);

// A plot file: four header lines, the azimuth values and, when given, an elevation header and its values, each
// line ended by CR LF.
std::string plotFileText(const std::vector<std::string>& azimuth, const std::vector<std::string>& elevation = {},
                         const std::string& headerLine2 = "Free space");

// The text shadow of a page as rows of 80 characters (cells never written are blanks), from a --dump-text file.
std::string textRow(const std::string& textDump, int page, int row);

}  // namespace lobeview::testing
