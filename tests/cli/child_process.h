// Running a program as a user would: a chosen working directory, bytes on its standard input, its standard output
// and standard error captured, its exit status. Every wait is bounded; a child that outlives its bound is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace lobeview::testing {

struct ChildSpec {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string workingDirectory;   // empty: the test's own
  std::string input;              // the whole standard input; it ends after these bytes
  // Changes to the test's environment: a value sets the variable, nullopt removes it.
  EnvironmentChanges environment;
  std::chrono::milliseconds timeout{20000};
};

struct ChildResult {
  int status = -1;  // the exit status; -1 when killed by a signal or timed out
  bool timedOut = false;
  std::string out;
  std::string err;
};

// A child running in the background; its output goes to files that result() reads.
class ChildProcess {
 public:
  explicit ChildProcess(const ChildSpec& launch);
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // True when the child has ended (within the timeout); otherwise kills it.
  bool wait(std::chrono::milliseconds timeout);
  bool running();
  ChildResult result();  // after wait()

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  bool timedOut_ = false;
  std::string scratch_;  // the directory of the input and output files
};

// Runs the child to its end (or its timeout).
ChildResult runChild(const ChildSpec& launch);

}  // namespace lobeview::testing
