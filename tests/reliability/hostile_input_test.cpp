// Hostile and broken input, through the real program: each file, name or script gets the viewer's own message or a
// clean result, never a crash, a hang or memory out of proportion to the input.
//
// Every file is made by the test in a scratch directory; the viewer runs there headless, with an empty standard
// input, so that a name that cannot be opened ends at the file prompt it leads back to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

constexpr char kReadFailure[] = "Error in plot file";
constexpr char kNotFound[] = "File not found";
constexpr char kFilePrompt[] = "Enter plot filename [or <Enter> to list plot files]: ";
constexpr char kBanner[] = "lobeview " LOBEVIEW_VERSION " - antenna radiation pattern viewer";

enum class Expect {
  loaded,         // the first plot is drawn and the run ends with the banner, status 0
  readFailure,    // "Error in plot file", status 1
  notFound,       // "File not found" and the prompt again (whose empty input then ends the run, status 1)
  loadedOrFails,  // either of the first two: bytes whose outcome the test does not predict
};

struct HostileFile {
  const char* name;
  // Makes the file in the directory and returns the reply that names it (the command-line text).
  std::function<std::string(const ScratchDirectory&)> make;
  Expect expect;
  const char* gainLine = nullptr;  // the start of row 24 of the first plot, when it says how a value was read
  bool measureMemory = false;      // peak memory within 4 times the file's size
};

std::vector<std::string> repeated(const std::string& value, int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), value);
}

// 91 azimuth values of -5 dB with the value under test at 8 degrees: read as 0 it becomes the peak ("Maximum",
// 0 dBi, -2.14 dBd); read as anything else it shows in the gain line.
std::function<std::string(const ScratchDirectory&)> valueFile(const std::string& value) {
  return [value](const ScratchDirectory& dir) {
    std::vector<std::string> azimuth = repeated("-5", 91);
    azimuth[4] = value;
    writeFile(dir.file("value.plt"), plotFileText(azimuth));
    return std::string("value");
  };
}

std::string valueLines(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += value + "\r\n";
  return text;
}

std::function<std::string(const ScratchDirectory&)> bytesFile(std::string bytes) {
  return [bytes](const ScratchDirectory& dir) {
    writeFile(dir.file("bytes.plt"), bytes);
    return std::string("bytes");
  };
}

std::string randomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 20240611;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

constexpr std::size_t kHugeLine = 100u << 20;  // 100 MB

const HostileFile kHostileFiles[] = {
    {"empty_file", bytesFile(""), Expect::readFailure},
    {"one_byte", bytesFile("x"), Expect::readFailure},
    {"only_cr_lf", bytesFile("\r\n"), Expect::readFailure},
    {"only_nul_bytes", bytesFile(std::string(4096, '\0')), Expect::readFailure},
    {"nul_bytes_in_headers",
     bytesFile(std::string("A\0B\r\n\0\r\n\0\0\r\n\0\r\n", 15) + valueLines(repeated("-1", 91))), Expect::loaded,
     "Forward Gain  -3.14 dBd"},
    {"random_binary", bytesFile(randomBytes(1 << 16)), Expect::loadedOrFails},
    {"header_line_of_100_mb_loads",
     [](const ScratchDirectory& dir) {
       // The second header line: the polar plot shows its first 18 characters, so the run costs the load only.
       writeLargeFile(dir.file("huge.plt"), "Title\r\nF", 'x', kHugeLine,
                      "\r\n14.150 MHz\r\nAzimuth pattern\r\n" + valueLines(repeated("-1", 91)));
       return std::string("huge");
     },
     Expect::loaded, "Forward Gain  -3.14 dBd", true},
    {"line_of_100_mb_without_end_fails",
     [](const ScratchDirectory& dir) {
       writeLargeFile(dir.file("huge.plt"), "", 'x', kHugeLine, "");
       return std::string("huge");
     },
     Expect::readFailure, nullptr, true},
    {"a_sparse_file_of_1_tb",
     [](const ScratchDirectory& dir) {
       // Nothing but a size on disk: reading it whole would need all the memory there is.
       writeFile(dir.file("sparse.plt"), "");
       truncate(dir.file("sparse.plt").c_str(), off_t(1) << 40);
       return std::string("sparse");
     },
     Expect::readFailure},
    {"a_million_values",
     [](const ScratchDirectory& dir) {
       // Everything after the 91st elevation value is never read.
       writeFile(dir.file("many.plt"), plotFileText(repeated("-1", 91), repeated("-2.5", 1'000'000 - 91)));
       return std::string("many");
     },
     Expect::loaded, "Forward Gain  -3.14 dBd"},
    {"value_1e39_is_too_large", valueFile("1e39"), Expect::readFailure},
    {"value_minus_1e39_is_too_large", valueFile("-1e39"), Expect::readFailure},
    {"value_1d400_is_too_large", valueFile("1d400"), Expect::readFailure},
    {"value_point_reads_0", valueFile("."), Expect::loaded, "Maximum Gain  -2.14 dBd"},
    {"value_minus_reads_0", valueFile("-"), Expect::loaded, "Maximum Gain  -2.14 dBd"},
    {"value_E5_reads_0", valueFile("E5"), Expect::loaded, "Maximum Gain  -2.14 dBd"},
    {"value_1e_minus_50_reads_0", valueFile("1e-50"), Expect::loaded, "Maximum Gain  -2.14 dBd"},
    {"value_nan_reads_0", valueFile("nan"), Expect::loaded, "Maximum Gain  -2.14 dBd"},
    {"value_inf_reads_0", valueFile("inf"), Expect::loaded, "Maximum Gain  -2.14 dBd"},
    {"value_3e38_peak", valueFile("3e38"), Expect::loaded, "Maximum Gain %3.000000E+38 dBd"},
    {"a_directory",
     [](const ScratchDirectory& dir) {
       mkdir(dir.file("folder.plt").c_str(), 0755);
       return std::string("folder");
     },
     Expect::notFound},
    {"a_fifo",
     [](const ScratchDirectory& dir) {
       // Nobody ever writes into it: an open that waited for a writer would hang the viewer.
       mkfifo(dir.file("pipe.plt").c_str(), 0644);
       return std::string("pipe");
     },
     Expect::notFound},
    {"a_symlink_loop",
     [](const ScratchDirectory& dir) {
       symlink("loop.plt", dir.file("loop.plt").c_str());
       return std::string("loop");
     },
     Expect::notFound},
    {"a_symlink_to_an_endless_device",
     [](const ScratchDirectory& dir) {
       symlink("/dev/zero", dir.file("zero.plt").c_str());
       return std::string("zero");
     },
     Expect::notFound},
    {"a_name_of_10000_characters", [](const ScratchDirectory&) { return std::string(10000, 'n'); }, Expect::notFound},
    {"a_name_of_invalid_utf8",
     [](const ScratchDirectory& dir) {
       const std::string name = "\xff\xfe\xc3(";
       writeFile(dir.file(name + ".plt"), plotFileText(repeated("-1", 91)));
       return name;
     },
     Expect::loaded, "Forward Gain  -3.14 dBd"},
};

class HostileFileTest : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileFileTest, GetsTheViewersOwnMessageOrACleanResult) {
  const HostileFile& c = GetParam();
  ScratchDirectory dir;
  const std::string reply = c.make(dir);
  struct stat st {};
  const long fileKilobytes = stat(dir.file(reply + ".plt").c_str(), &st) == 0 ? long(st.st_size / 1024) : 0;

  RunSpec launch;
  launch.args = {"--driver=headless", "--dump-text=" + dir.file("text.dump"), "--", reply};
  launch.workingDirectory = dir.path();
  launch.timeout = std::chrono::seconds(60);
  // AddressSanitizer keeps freed blocks in quarantine; without it the peak is the viewer's own.
  launch.environment["ASAN_OPTIONS"] = "quarantine_size_mb=0:detect_leaks=1";
  const RunOutcome run = runViewer(launch);

  ASSERT_FALSE(run.timedOut) << "no answer within 60 s";
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
  const bool readFailure = run.out.find(kReadFailure) != std::string::npos;
  switch (c.expect) {
    case Expect::loaded:
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_FALSE(readFailure);
      EXPECT_NE(run.out.find(kBanner), std::string::npos) << run.out;
      break;
    case Expect::readFailure:
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_TRUE(readFailure) << run.out;
      break;
    case Expect::notFound:
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.out.find(std::string(kNotFound) + "\n" + kFilePrompt), std::string::npos) << run.out;
      break;
    case Expect::loadedOrFails:
      EXPECT_TRUE((run.status == 0 && !readFailure) || (run.status == 1 && readFailure)) << run.out << run.err;
      break;
  }
  if (c.gainLine != nullptr) {
    const std::string dump = readFileBytes(dir.file("text.dump"));
    ASSERT_EQ(dump.size(), 4000u);
    EXPECT_EQ(textRow(dump, 0, 24).substr(0, std::string(c.gainLine).size()), c.gainLine);
  }
  if (c.measureMemory) {
    RecordProperty("peak_kilobytes", std::to_string(run.maxRssKilobytes));
    EXPECT_LE(run.maxRssKilobytes, 4 * fileKilobytes)
        << "peak " << run.maxRssKilobytes << " KB for a file of " << fileKilobytes << " KB";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, ::testing::ValuesIn(kHostileFiles), CaseName());

// A file that nobody but its owner may read, opened by an ordinary user (root would read it anyway).
TEST(UnreadableFile, IsNotFoundForAnOrdinaryUser) {
  ScratchDirectory dir;
  writeFile(dir.file("secret.plt"), plotFileText(repeated("-1", 91)));
  chmod(dir.file("secret.plt").c_str(), 0);
  RunSpec launch;
  launch.args = {"--driver=headless", "secret"};
  launch.workingDirectory = dir.path();
  launch.asUnprivilegedUser = true;
  const RunOutcome run = runViewer(launch);
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(std::string(kNotFound) + "\n" + kFilePrompt), std::string::npos) << run.out << run.err;
}

// An answer line at the text-mode prompt that never ends (a file piped in by mistake, `yes | tr -d '\n'`): the
// line is cut at the longest name a path can have and the rest is dropped as it comes, so the memory stays what
// a short answer takes.
TEST(EndlessAnswerLine, TakesNoMoreMemoryThanAShortOne) {
  ScratchDirectory dir;
  RunSpec shortAnswer;
  shortAnswer.args = {"--driver=headless"};
  shortAnswer.workingDirectory = dir.path();
  shortAnswer.input = "nosuchfile\n";
  const RunOutcome baseline = runViewer(shortAnswer);
  ASSERT_TRUE(baseline.exited) << baseline.err;

  RunSpec endless = shortAnswer;
  constexpr std::size_t kAnswerBytes = 32u << 20;
  endless.inputPath = dir.file("answer");
  writeLargeFile(endless.inputPath, "", 'a', kAnswerBytes, "");
  const RunOutcome run = runViewer(endless);
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
  EXPECT_EQ(run.status, 1);  // "File not found", then the input ends at the prompt
  EXPECT_NE(run.out.find(std::string(kNotFound) + "\n" + kFilePrompt), std::string::npos) << run.out.substr(0, 200);
  EXPECT_LE(run.maxRssKilobytes, baseline.maxRssKilobytes + 8 * 1024)
      << "a " << (kAnswerBytes >> 20) << " MB answer took " << run.maxRssKilobytes << " KB, a short one "
      << baseline.maxRssKilobytes << " KB";
}

// A nec2c output beyond the plot file's bound (a long sweep: 460 MB in the wild) opens in the viewer as it converts
// with --from-nec and --report: read a piece at a time, keeping only the set converted (was: "larger than any plot
// file"). The memory stays that of a small output.
TEST(LargeNecOutput, OpensInTheViewerWithTheMemoryOfASmallOne) {
  ScratchDirectory dir;
  const std::string fixture =
      readFileBytes(std::string(LOBEVIEW_SOURCE_DIR) + "/tests/report/fixtures/beam_15m_gnd.out");
  writeLargeFile(dir.file("sweep.out"), fixture, '\n', (256u << 20) + 1, "");
  RunSpec request;
  request.args = {"--driver=headless", "--keys=", "--dump-text=text.bin", "sweep.out"};
  request.workingDirectory = dir.path();
  const RunOutcome run = runViewer(request);
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFileBytes(dir.file("text.bin")).substr(0, 26), "2 element beam for 15 m, 1") << run.err;
  EXPECT_LE(run.maxRssKilobytes, 200 * 1024) << "peak " << run.maxRssKilobytes << " KB";
}

// Key scripts: a long one runs to its end, a bad one is refused before anything is shown.
struct HostileScript {
  const char* name;
  std::string keys;
  int status;
  const char* err;  // the start of the complaint on standard error, or nothing
};

std::string hundredThousandKeys() {
  // Mostly keys without a meaning (the hint), some help panels and a redraw in every hundred, so that the test costs
  // the parsing and the dispatching of 10^5 keys rather than 10^5 compositions; 112,000 characters, within what
  // one argument of a program may hold.
  std::string keys;
  for (int hundred = 0; hundred < 1000; ++hundred) keys += std::string(95, 'x') + "{F1}{F1}{F1}{F1}P";
  return keys;
}

const HostileScript kHostileScripts[] = {
    {"hundred_thousand_keys", hundredThousandKeys(), 0, nullptr},
    {"unknown_token", "P{Foo}L", 2, "lobeview: --keys: unknown key token '{Foo}'"},
    {"unterminated_token", "P{Ente", 2, "lobeview: --keys: unterminated key token"},
    {"empty_token", "{}", 2, "lobeview: --keys: unknown key token '{}'"},
};

class HostileScriptTest : public ::testing::TestWithParam<HostileScript> {};

TEST_P(HostileScriptTest, RunsToItsEndOrIsRefused) {
  const HostileScript& c = GetParam();
  RunSpec launch;
  launch.args = {"--driver=headless", "--keys=" + c.keys, std::string(LOBEVIEW_SOURCE_DIR) + "/examples/yagi3_20m_fs"};
  launch.timeout = std::chrono::seconds(120);
  const RunOutcome run = runViewer(launch);
  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.err != nullptr) {
    EXPECT_EQ(run.err.substr(0, std::string(c.err).size()), c.err) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, HostileScriptTest, ::testing::ValuesIn(kHostileScripts), CaseName());

}  // namespace
}  // namespace lobeview::testing
