// What lobeview prints never drives the user's terminal, and what it could not print is never a success.
//
// Titles and names with control characters go through the report in each format and through the messages; the
// output holds no control character but the line end (and the tab a csv field may hold), and csv and json read
// back with Python's own modules to the original texts. Standard output that cannot be written (/dev/full, a
// closed stream) ends every mode with a message and status 1.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/code_page_437.h"
#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

// An ESC sequence that clears the screen, the C1 CSI as UTF-8, DEL and a tab.
const std::string kHostileTitle =
    "Yagi \x1b[2J\xc2\x9b"
    "31m\x7f\tend";
const std::string kHostileName = "ant\x1b]0;owned\x07\xc2\x9b";

// The code points a terminal may obey, other than those allowed.
bool holdsControls(const std::string& text, std::string_view allowed) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if ((byte < 0x20 || byte == 0x7F) && allowed.find(char(byte)) == std::string_view::npos) return true;
      ++at;
      continue;
    }
    const Utf8Character c = decodeUtf8(text, at);
    if (c.length == 0 || (c.codePoint >= 0x80 && c.codePoint <= 0x9F)) return true;  // raw bytes count as controls
    at += c.length;
  }
  return false;
}

std::string hostilePlotFile() {
  std::string text = plotFileText(std::vector<std::string>(91, "-1"));
  return text.replace(0, text.find('\r'), kHostileTitle);
}

// Runs a shell command line in dir; its status (or 128 + signal).
int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (const char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TEST(TerminalOutput, ReportsEscapeControlsAndReadBackToTheOriginal) {
  ScratchDirectory dir;
  writeFile(dir.file(kHostileName + ".plt"), hostilePlotFile());
  writeFile(dir.file("expected_title"), kHostileTitle);
  writeFile(dir.file("expected_name"), kHostileName + ".plt");
  for (const char* format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    RunSpec launch;
    launch.args = {"--report", std::string("--format=") + format, "--", kHostileName, "missing\x1b[2J"};
    launch.workingDirectory = dir.path();
    const RunOutcome run = runViewer(launch);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);  // the missing file
    EXPECT_FALSE(holdsControls(run.out, std::string(format) == "csv" ? "\n\t" : "\n")) << run.out;
    EXPECT_FALSE(holdsControls(run.err, "\n")) << run.err;
    EXPECT_NE(run.err.find("missing\\x1b[2J.plt: File not found"), std::string::npos) << run.err;
    if (std::string(format) == "text") {
      EXPECT_NE(run.out.find("ant\\x1b]0;owned\\x07\\u009b.plt"), std::string::npos) << run.out;
      continue;
    }
    writeFile(dir.file("report"), run.out);
    // csv: the fields as Python reads them, with the escapes undone; json: the strings as Python reads them.
    const std::string check =
        std::string(format) == "csv"
            ? "import csv, re\n"
              "rows = list(csv.DictReader(open('report', newline='', encoding='utf-8')))\n"
              "undo = lambda s: re.sub(r'\\\\(\\\\|x[0-9a-f]{2}|u[0-9a-f]{4})', lambda m: '\\\\' if m.group(1) == "
              "'\\\\'"
              " else chr(int(m.group(1)[1:], 16)), s)\n"
              "got = [(undo(r['title']), undo(r['file'])) for r in rows]\n"
            : "import json\n"
              "got = [(f['title'], f['file']) for f in json.load(open('report', encoding='utf-8'))]\n";
    writeFile(dir.file("check.py"), check +
                                        "want = (open('expected_title', encoding='utf-8').read(), "
                                        "open('expected_name', encoding='utf-8').read())\n"
                                        "assert got and all(g == want for g in got), (got, want)\n");
    EXPECT_EQ(shell("cd " + quoted(dir.path()) + " && python3 check.py"), 0) << run.out;
  }
}

TEST(TerminalOutput, MessagesEscapeTheNamesTheyQuote) {
  ScratchDirectory dir;
  struct Case {
    std::vector<std::string> args;
    const char* shown;
  };
  // The viewer's reason for an unreadable file names the file.
  writeFile(dir.file("b\x1b[2Jad.plt"), "T\r\nF\r\n1\r\nA\r\n1e39\r\n");
  const Case cases[] = {
      {{"--driver=headless", "b\x1b[2Jad"}, "b\\x1b[2Jad.plt:5: "},
      {{"--keys=P{Fo\x1b[2Jo}", "x"}, "'{Fo\\x1b[2Jo}'"},
      {{"--from-nec",
        "\x9b"
        "2Jnone.out"},
       "\\x9b2Jnone.out: cannot be opened"},
  };
  for (const Case& c : cases) {
    RunSpec launch;
    launch.args = c.args;
    launch.workingDirectory = dir.path();
    const RunOutcome run = runViewer(launch);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(holdsControls(run.err, "\n")) << run.err;
    EXPECT_NE((run.err + run.out).find(c.shown), std::string::npos) << run.err << run.out;
  }
}

TEST(WriteFailures, EveryModeEndsWithAMessageAndStatus1) {
  ScratchDirectory dir;
  writeFile(dir.file("beam.plt"), plotFileText(std::vector<std::string>(91, "-1")));
  writeFile(dir.file("beam.out"), readFileBytes(sourcePath("tests/report/fixtures/beam_15m_gnd.out")));
  const std::string lobeview = quoted(lobeviewBinary());
  const char* modes[] = {"--report beam", "--report --format=json beam", "--help",
                         "--version",     "--driver=headless beam",      "--from-nec beam.out --output=-"};
  for (const char* mode : modes) {
    for (const char* to : {">/dev/full", ">&-"}) {
      SCOPED_TRACE(std::string(mode) + " " + to);
      const int status =
          shell("cd " + quoted(dir.path()) + " && " + lobeview + " " + mode + " </dev/null " + to + " 2>err");
      EXPECT_EQ(status, 1);
      // With the reason (was: none for --report, --version and the viewer at /dev/full).
      EXPECT_NE(readFileBytes(dir.file("err"))
                    .find(std::string("lobeview: cannot write standard output: ") +
                          (to[1] == '/' ? "No space left on device" : "Bad file descriptor")),
                std::string::npos)
          << readFileBytes(dir.file("err"));
    }
  }
  // Nothing the run opened took the closed standard output's place.
  EXPECT_EQ(shell("cd " + quoted(dir.path()) + " && " + lobeview + " --from-nec beam.out --output=copy.plt >&- 2>err"),
            1);
  EXPECT_EQ(readFileBytes(dir.file("copy.plt")).find("Wrote"), std::string::npos);
}

#if !defined(__SANITIZE_ADDRESS__)
// (Not in the sanitizer build, whose allocator keeps the pages of the long strings it freed.)
// A file with a title of 8 MiB, named eight times: each file's rows are written when it is read, so the peak follows
// the one file (the loader's copy, the record, the csv field's conversions), not the eight.
TEST(ReportMemory, FollowsTheLargestFileNotTheirNumber) {
  ScratchDirectory dir;
  constexpr std::size_t kTitle = std::size_t(8) << 20;
  const std::string rest = plotFileText(std::vector<std::string>(91, "-1"));
  writeLargeFile(dir.file("big.plt"), "", 'T', kTitle, rest.substr(rest.find('\r')));
  for (const char* format : {"--format=text", "--format=csv", "--format=json"}) {
    RunSpec launch;
    launch.args = {"--report", format, "big", "big", "big", "big", "big", "big", "big", "big"};
    launch.workingDirectory = dir.path();
    launch.environment["ASAN_OPTIONS"] = "quarantine_size_mb=0:detect_leaks=1";
    const RunOutcome run = runViewer(launch);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    RecordProperty(std::string("peak_kilobytes") + format, std::to_string(run.maxRssKilobytes));
    // All eight kept took 20 times the title; the allowance is for the program itself (the sanitizer build's).
    EXPECT_LE(run.maxRssKilobytes, long(8 * kTitle / 1024) + 24 * 1024) << format;
  }
}

// The same among many names, which several workers read at once: a worker that has read the large file keeps none
// of it for the next one, so the peak still follows the one file, not the number of workers.
TEST(ReportMemory, FollowsTheLargestFileWhateverTheWorkers) {
  ScratchDirectory dir;
  constexpr std::size_t kTitle = std::size_t(8) << 20;
  const std::string rest = plotFileText(std::vector<std::string>(91, "-1"));
  writeLargeFile(dir.file("big.plt"), "", 'T', kTitle, rest.substr(rest.find('\r')));
  writeFile(dir.file("small.plt"), plotFileText(std::vector<std::string>(91, "-2")));
  RunSpec launch;
  launch.args = {"--report", "--format=csv"};
  for (int i = 0; i < 160; ++i) launch.args.push_back(i % 10 == 0 ? "big" : "small");
  launch.workingDirectory = dir.path();
  launch.environment["ASAN_OPTIONS"] = "quarantine_size_mb=0:detect_leaks=1";
  const RunOutcome run = runViewer(launch);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  RecordProperty("peak_kilobytes", std::to_string(run.maxRssKilobytes));
  EXPECT_LE(run.maxRssKilobytes, long(8 * kTitle / 1024) + 24 * 1024);
}

// Not enough memory for a file is that file's message, never an abort. (The sanitizer build reserves more address
// space than any such limit allows, so the test runs in the others.)
TEST(OutOfMemory, IsAMessageNamingTheFile) {
  ScratchDirectory dir;
  const std::string rest = plotFileText(std::vector<std::string>(91, "-1"));
  writeLargeFile(dir.file("huge.plt"), "", 'T', std::size_t(200) << 20, rest.substr(rest.find('\r')));
  const std::string lobeview = quoted(lobeviewBinary());
  for (const char* mode : {"--report --format=csv huge", "--from-nec huge.plt --output=x.plt"}) {
    SCOPED_TRACE(mode);
    const int status =
        shell("cd " + quoted(dir.path()) + " && ulimit -v 300000 && " + lobeview + " " + mode + " >/dev/null 2>err");
    const std::string err = readFileBytes(dir.file("err"));
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("huge"), std::string::npos) << err;
    EXPECT_EQ(err.find("bad_alloc"), std::string::npos) << err;
  }
}
#endif

}  // namespace
}  // namespace lobeview::testing
