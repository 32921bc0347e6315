// The files lobeview writes (--snapshot, --picture, --dump, --dump-text, --from-nec): each appears whole beside a
// temporary file that is renamed into place, never through a link or into a FIFO, never blocking the run, never
// left half written by a file size limit or an ending signal, for any name a directory can hold.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "pldriver/signals.h"
#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

const char* const kOutputOptions[] = {"--snapshot", "--picture", "--dump", "--dump-text"};

std::vector<std::string> namesIn(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

RunOutcome writeOutput(const ScratchDirectory& dir, const std::string& option, const std::string& target) {
  RunSpec launch;
  launch.args = {"--driver=headless", option + "=" + target, sourcePath("examples/yagi3_20m_fs.plt")};
  launch.workingDirectory = dir.path();
  launch.timeout = std::chrono::seconds(30);
  return runViewer(launch);
}

struct Target {
  const char* name;
  std::function<void(const ScratchDirectory&)> make;  // makes "out" in the directory
};

const Target kRefusedTargets[] = {
    {"a_fifo_nobody_reads", [](const ScratchDirectory& dir) { mkfifo(dir.file("out").c_str(), 0644); }},
    {"a_symbolic_link_to_a_file", [](const ScratchDirectory& dir) { symlink("kept", dir.file("out").c_str()); }},
    {"a_directory", [](const ScratchDirectory& dir) { mkdir(dir.file("out").c_str(), 0755); }},
};

TEST(OutputFiles, ATargetThatIsNoRegularFileIsRefusedAtOnce) {
  for (const Target& target : kRefusedTargets) {
    for (const char* option : kOutputOptions) {
      SCOPED_TRACE(std::string(target.name) + " " + option);
      ScratchDirectory dir;
      writeFile(dir.file("kept"), "the user's own");
      target.make(dir);
      const std::vector<std::string> before = namesIn(dir.path());
      const RunOutcome run = writeOutput(dir, option, "out");
      ASSERT_FALSE(run.timedOut) << "the run blocked on the target";
      ASSERT_TRUE(run.exited) << run.err;
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("lobeview: cannot write out: exists and is not a regular file"), std::string::npos)
          << run.err;
      EXPECT_EQ(readFileBytes(dir.file("kept")), "the user's own");
      EXPECT_EQ(namesIn(dir.path()), before);
    }
  }
}

TEST(OutputFiles, ARegularFileIsReplacedWholeAndANameOf255BytesWorks) {
  const std::string longName = std::string(251, 'n') + ".plt";  // the most a directory entry holds
  for (const char* option : kOutputOptions) {
    SCOPED_TRACE(option);
    ScratchDirectory dir;
    writeFile(dir.file("out"), "old");
    ASSERT_EQ(writeOutput(dir, option, "out").status, 0);
    EXPECT_NE(readFileBytes(dir.file("out")), "old");
    const RunOutcome run = writeOutput(dir, option, longName);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{longName, "out"}));
  }
  ScratchDirectory dir;
  writeFile(dir.file("beam.out"), readFileBytes(sourcePath("tests/report/fixtures/beam_15m_gnd.out")));
  RunSpec launch;
  launch.args = {"--from-nec", "beam.out", "--output=" + longName};
  launch.workingDirectory = dir.path();
  const RunOutcome run = runViewer(launch);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"beam.out", longName}));
}

// A file size limit (ulimit -f) makes the write fail with a message; the old file stays, no temporary file does.
TEST(OutputFiles, AFileSizeLimitIsAFailedWriteNotAKill) {
  ScratchDirectory dir;
  writeFile(dir.file("beam.out"), readFileBytes(sourcePath("tests/report/fixtures/beam_15m_gnd.out")));
  writeFile(dir.file("old.plt"), "old");
  writeFile(dir.file("old.dump"), "old");
  const std::string lobeview = "'" + lobeviewBinary() + "'";
  const std::string in = "cd '" + dir.path() + "' && ulimit -f 1 && ";  // 1,024 bytes
  const std::vector<std::string> before = namesIn(dir.path());
  for (const std::string& command :
       {lobeview + " --from-nec beam.out --output=old.plt --force",
        lobeview + " --driver=headless --dump=old.dump '" + sourcePath("examples/yagi3_20m_fs.plt") + "'"}) {
    SCOPED_TRACE(command);
    const int status = std::system((in + command + " >/dev/null 2>err").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Named by the target, not by the temporary file (was: ".old.plt.Xk3fQz: File too large").
    const std::string said = readFileBytes(dir.file("err"));
    EXPECT_TRUE(said.find("old.plt: File too large") != std::string::npos ||
                said.find("old.dump: File too large") != std::string::npos)
        << said;
    EXPECT_EQ(said.find(".XXXXXX"), std::string::npos);
    EXPECT_EQ(said.find("/."), std::string::npos) << said;
    std::remove(dir.file("err").c_str());
    EXPECT_EQ(namesIn(dir.path()), before);
  }
  EXPECT_EQ(readFileBytes(dir.file("old.plt")), "old");
  EXPECT_EQ(readFileBytes(dir.file("old.dump")), "old");
}

// An ending signal that arrives while the temporary file exists (here from the check the writer runs just before
// the rename) removes it; the file it was to replace stays as it was.
TEST(OutputFiles, AnEndingSignalDuringTheWriteLeavesNoTemporaryFile) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    ScratchDirectory dir;
    writeFile(dir.file("old.plt"), "old");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      endRunOnSignals();
      std::string error;
      writeFileAtomically(dir.file("old.plt"), "new", true, error, [&](const std::string&, std::string&) {
        raise(signalNumber);
        return true;
      });
      _exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"old.plt"});
    EXPECT_EQ(readFileBytes(dir.file("old.plt")), "old");
  }
}

}  // namespace
}  // namespace lobeview::testing
