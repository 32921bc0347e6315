// What the nec2c output reader costs on the shapes of output that cost it most: each is made in the test, converted
// by the real program, and must give its result within a time and a peak memory far below what a reader that copies
// or rescans would take (the bounds are generous, for a busy two-core machine and the sanitizer build; the figures
// of a Release build are in docs/reliability.md).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "reliability/reliability_support.h"

namespace lobeview::testing {
namespace {

// The sanitizer build (unoptimised in CI) takes about twenty times as long as a Release build.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kMostSeconds = 120.0;
#else
constexpr double kMostSeconds = 10.0;
#endif
constexpr long kMostKilobytes = 200 * 1024;

// Makes the input in a child of its own: a child's peak memory starts from what its parent holds when it forks, and
// the memory the making took (an allocator's cache, the sanitizer's quarantine) must not count for the viewer.
void makeApart(const std::function<void(const std::string&)>& make, const std::string& path) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      make(path);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the input could not be made";
}

// Text written as it is made, a megabyte at a time, so that the test never holds a large input.
class GeneratedFile {
 public:
  explicit GeneratedFile(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}
  ~GeneratedFile() { flush(); }
  GeneratedFile& operator<<(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= (1u << 20)) flush();
    return *this;
  }

 private:
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    if (!out_) throw std::runtime_error("cannot write a generated file");
  }
  std::ofstream out_;
  std::string buffer_;
};

constexpr char kComment[] =
    "                               ---------------- COMMENTS ----------------\n"
    "                               Test antenna\n\n";
constexpr char kPatternHeading[] =
    "                             ---------- RADIATION PATTERNS -----------\n\n"
    " ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----\n"
    "  THETA      PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE\n"
    " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES\n";

std::string frequencyLine(double mhz) {
  char line[96];
  std::snprintf(line, sizeof line, "                                FREQUENCY : %.6E MHz\n", mhz);
  return line;
}

std::string patternRow(double theta, double phi, double gain) {
  char row[128];
  std::snprintf(row, sizeof row, " %7.2f  %8.2f   -999.99  %7.2f  %7.2f      0.0000      0.00 LINEAR\n", theta, phi,
                gain, gain);
  return row;
}

// The whole azimuth cut at the horizon, as nec2c prints it.
void writeAzimuthTable(GeneratedFile& out) {
  out << kPatternHeading;
  for (int i = 0; i < 91; ++i) out << patternRow(90.0, 2.0 * i, -1.0 - 0.01 * i);
  out << "\n\n";
}

struct CostlyOutput {
  const char* name;
  std::function<void(const std::string& path)> make;
  int status;
  const char* message;  // on the standard output (status 0) or error
};

const CostlyOutput kCostlyOutputs[] = {
    {"environment_section_then_many_solutions",
     [](const std::string& path) {
       // Each solution used to copy the section.
       GeneratedFile out(path);
       out << kComment << frequencyLine(14.15) << "     -------- ANTENNA ENVIRONMENT --------\n";
       for (int i = 0; i < 20000; ++i) out << "     RELATIVE DIELECTRIC CONST: 13.000\n";
       out << "\n";
       writeAzimuthTable(out);
       for (int i = 0; i < 5000; ++i)
         out << "   ---------- ANTENNA INPUT PARAMETERS ----------\n"
             << kPatternHeading << patternRow(90, 0, 1) << "\n";
     },
     0, "Wrote out.plt"},
    {"environment_headings_without_blank_lines",
     [](const std::string& path) {
       // Each heading used to read to the end of the output for the end of its section.
       GeneratedFile out(path);
       for (int i = 0; i < 100000; ++i) out << "ANTENNA ENVIRONMENT\n";
     },
     1, "no radiation-pattern table"},
    {"line_feeds_256_mib", [](const std::string& path) { writeLargeFile(path, "", '\n', std::size_t(256) << 20, ""); },
     1, "no radiation-pattern table"},
    {"distinct_frequencies_400000",
     [](const std::string& path) {
       // The list of frequencies used to be made unique by a search of the list for each.
       GeneratedFile out(path);
       out << kComment << frequencyLine(1.0);
       writeAzimuthTable(out);
       for (int i = 1; i < 400000; ++i) out << frequencyLine(1.0 + i * 1e-4) << kPatternHeading << patternRow(90, 0, 1);
     },
     0, "Wrote out.plt"},
    {"table_beyond_the_sane_size_is_refused",
     [](const std::string& path) {
       // Over a million directions in one table, each a hundredth of a degree from the next.
       GeneratedFile out(path);
       out << kComment << frequencyLine(14.15) << kPatternHeading;
       for (long i = 0; i <= (1L << 20); ++i)
         out << patternRow(1.0 + double(i / 18000) * 0.01, double(i % 18000) * 0.01, 1);
     },
     1, "a radiation pattern of more than 1048576 directions; nothing written"},
    {"sweep_of_500_frequencies_by_nec2c",
     [](const std::string& path) {
       // 253 MB of real output: 500 frequencies, 46 x 91 directions each.
       const std::string deck = path + ".nec";
       std::ofstream(deck) << "CM 20 m dipole, 500 frequencies\nCE\nGW 1 21 0 -5.1 10 0 5.1 10 0.001\nGE 0\n"
                              "EX 0 1 11 0 1 0\nFR 0 500 0 0 13.0 0.004\nRP 0 46 91 1000 0 0 2 2\nEN\n";
       const std::string command = "nec2c -i '" + deck + "' -o '" + path + "' > /dev/null 2>&1";
       if (std::system(command.c_str()) != 0) throw std::runtime_error("nec2c failed");
     },
     0, "Wrote out.plt"},
};

void PrintTo(const CostlyOutput& c, std::ostream* os) { *os << c.name; }

class NecReaderCost : public ::testing::TestWithParam<CostlyOutput> {};

TEST_P(NecReaderCost, WithinItsTimeAndMemory) {
  const CostlyOutput& c = GetParam();
  ScratchDirectory dir;
  makeApart(c.make, dir.file("in.out"));

  RunSpec launch;
  launch.args = {"--from-nec", "in.out", "--output=out.plt"};
  launch.workingDirectory = dir.path();
  launch.timeout = std::chrono::seconds(120);
  launch.environment["ASAN_OPTIONS"] = "quarantine_size_mb=0:detect_leaks=1";
  const RunOutcome run = runViewer(launch);

  ASSERT_FALSE(run.timedOut);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
  EXPECT_FALSE(reportsFault(run)) << run.err;
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.message), std::string::npos) << run.out << run.err;
  EXPECT_EQ(::access(dir.file("out.plt").c_str(), F_OK) == 0, c.status == 0);
  RecordProperty("seconds", std::to_string(run.seconds));
  RecordProperty("peak_kilobytes", std::to_string(run.maxRssKilobytes));
  std::printf("%s: %.2f s, peak %ld KB\n", c.name, run.seconds, run.maxRssKilobytes);
  EXPECT_LE(run.seconds, kMostSeconds);
  EXPECT_LE(run.maxRssKilobytes, kMostKilobytes);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NecReaderCost, ::testing::ValuesIn(kCostlyOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lobeview::testing
