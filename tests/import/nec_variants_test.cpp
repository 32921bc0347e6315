// NEC-2 listings of the two other programs users have, NEC-2D (the common Windows front-end) and the original
// Fortran NEC-2: nec2c computes each example antenna, tests/import/nec_variant_writers lays its listing out as
// the other program does, and the listing converts into the very plot file nec2c's own does. Broken listings are
// refused at their line with their reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "import/nec_output.h"
#include "import/nec_variant_writers.h"
#include "import/pattern_input.h"
#include "report/report.h"
#include "support/test_support.h"

namespace lobeview {
namespace {

// nec2c's listing of a deck, run once for every test.
const std::string& nec2cListing(const std::string& deck) {
  static std::map<std::string, std::string> listings;
  auto [at, added] = listings.try_emplace(deck);
  if (added) {
    // Tests run in parallel processes: a name of this process's own.
    const std::string output = ::testing::TempDir() + "/lobeview_variant_" + std::to_string(::getpid()) + "_" +
                               std::to_string(listings.size()) + ".out";
    const std::string command = "nec2c -i '" + testing::sourcePath(deck) + "' -o '" + output + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    at->second = testing::readFileBytes(output);
    std::remove(output.c_str());
  }
  return at->second;
}

std::string lfOnly(std::string text) {
  std::erase(text, '\r');
  return text;
}

struct VariantCase {
  const char* name;
  const char* deck;
  std::string (*write)(std::string_view);
  NecDialect dialect;
  std::string (*also)(std::string) = nullptr;  // a further change of layout
};

std::vector<VariantCase> variantCases() {
  using testing::asFortranNec2Output;
  using testing::asNec2dOutput;
  return {
      {"nec2d_dipole_free_space", "examples/dipole_20m_fs.nec", asNec2dOutput, NecDialect::nec2d},
      {"nec2d_dipole_lf_line_ends", "examples/dipole_20m_fs.nec", asNec2dOutput, NecDialect::nec2d, lfOnly},
      {"nec2d_ground_plane_over_ground", "examples/gp_40m_gnd.nec", asNec2dOutput, NecDialect::nec2d},
      {"nec2d_yagi_azimuth_only", "examples/yagi2_10m_fs_az.nec", asNec2dOutput, NecDialect::nec2d},
      {"nec2d_lopsided_inverted_l", "tests/report/decks/invl_80m_gnd.nec", asNec2dOutput, NecDialect::nec2d},
      {"fortran_dipole_free_space", "examples/dipole_20m_fs.nec", asFortranNec2Output, NecDialect::fortran},
      {"fortran_ground_plane_over_ground", "examples/gp_40m_gnd.nec", asFortranNec2Output, NecDialect::fortran},
      {"fortran_inverted_v_over_ground", "examples/invv_40m_gnd.nec", asFortranNec2Output, NecDialect::fortran},
      {"fortran_lopsided_inverted_l", "tests/report/decks/invl_80m_gnd.nec", asFortranNec2Output, NecDialect::fortran},
  };
}

class NecVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(NecVariant, ConvertsIntoNec2cOwnPlotFile) {
  const VariantCase& c = GetParam();
  const std::string& nec2c = nec2cListing(c.deck);
  std::string listing = c.write(nec2c);
  if (c.also) listing = c.also(listing);
  ASSERT_NE(listing, nec2c);
  EXPECT_TRUE(isPatternFile(std::string_view(listing).substr(0, kPatternHeadBytes)));
  const NecOutput parsed = parseNecOutput(listing);
  EXPECT_EQ(parsed.dialect, c.dialect);
  EXPECT_EQ(parseNecOutput(nec2c).dialect, NecDialect::nec2c);

  const PatternTextConversion own = convertPatternText(nec2c, {});
  const PatternTextConversion got = convertPatternText(listing, {});
  ASSERT_TRUE(own.converted) << own.error;
  ASSERT_TRUE(got.converted) << got.errorLine << ": " << got.error;
  EXPECT_EQ(got.plotText, own.plotText);  // title, ground, frequency, every gain
  ASSERT_EQ(got.notes.size(), own.notes.size());
  for (std::size_t i = 0; i < own.notes.size(); ++i) EXPECT_EQ(got.notes[i].text, own.notes[i].text);
  EXPECT_EQ(got.fullAzimuthDbi, own.fullAzimuthDbi);
  // The feed point, which NEC-2 prints in run-together E fields.
  const NecOutput ownParsed = parseNecOutput(nec2c);
  ASSERT_EQ(parsed.sets.size(), ownParsed.sets.size());
  const NecPatternSet& set = parsed.sets.front();
  const NecPatternSet& ownSet = ownParsed.sets.front();
  ASSERT_TRUE(set.impedance && ownSet.impedance);
  EXPECT_EQ(set.impedance->resistanceOhms, ownSet.impedance->resistanceOhms);
  EXPECT_EQ(set.impedance->reactanceOhms, ownSet.impedance->reactanceOhms);
  EXPECT_EQ(set.totalGain.size(), ownSet.totalGain.size());
}

INSTANTIATE_TEST_SUITE_P(Variants, NecVariant, ::testing::ValuesIn(variantCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The line (from 1) of the first occurrence of text in a listing, whose offset goes to offset.
std::size_t lineOf(const std::string& listing, const std::string& text, std::size_t& offset) {
  offset = listing.find(text);
  EXPECT_NE(offset, std::string::npos) << text;
  if (offset == std::string::npos) offset = 0;
  return std::size_t(std::count(listing.begin(), listing.begin() + std::ptrdiff_t(offset), '\n')) + 1;
}

struct BrokenListing {
  const char* name;
  std::string (*write)(std::size_t& line);  // the listing, and the line it is refused at
  const char* reason;
};

std::vector<BrokenListing> brokenListings() {
  return {
      {"fortran_asterisks_in_a_row",
       [](std::size_t& line) {
         // A value too wide for its format: Fortran prints asterisks.
         std::string listing = testing::asFortranNec2Output(nec2cListing("examples/dipole_20m_fs.nec"));
         std::size_t at = 0;
         line = lineOf(listing, "\n   80.00      .00", at) + 1;
         listing.replace(listing.find("2.14", at), 4, "****");
         return listing;
       },
       "NEC-2 output: a value too wide for its column (asterisks) in a radiation-pattern row"},
      {"nec2d_cut_short_inside_a_row",
       [](std::size_t& line) {
         // The listing stops in the middle of a row (a copy cut short).
         const std::string listing = testing::asNec2dOutput(nec2cListing("examples/gp_40m_gnd.nec"));
         std::size_t at = 0;
         line = lineOf(listing, "\n   10.00      0.00", at) + 1;
         return listing.substr(0, at + 40);
       },
       "NEC-2D output: the output ends inside a radiation-pattern row"},
  };
}

class BrokenNecVariant : public ::testing::TestWithParam<BrokenListing> {};

TEST_P(BrokenNecVariant, IsRefusedAtItsLineWithItsReason) {
  const BrokenListing& c = GetParam();
  std::size_t line = 0;
  const std::string listing = c.write(line);
  const PatternTextConversion got = convertPatternText(listing, {});
  EXPECT_FALSE(got.converted);
  EXPECT_EQ(got.errorLine, line) << got.error;
  EXPECT_EQ(got.error, c.reason);
  // Every road says it as file:line: reason.
  testing::ScratchWorkingDirectory scratch;
  testing::writeFile("broken.out", listing);
  std::ostringstream out, err;
  EXPECT_EQ(runReport({"broken.out"}, ReportFormat::csv, out, err), 1);
  EXPECT_EQ(err.str(), "broken.out:" + std::to_string(line) + ": " + c.reason + "\n");
  FromNecOptions options;
  options.necOutput = "broken.out";
  std::ostringstream written, said;
  EXPECT_EQ(runFromNec(options, written, said), 1);
  EXPECT_EQ(said.str(), "broken.out:" + std::to_string(line) + ": " + c.reason + "; nothing written\n");
}

INSTANTIATE_TEST_SUITE_P(Variants, BrokenNecVariant, ::testing::ValuesIn(brokenListings()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NecVariant, ARunStoppedBeforeAPatternIsSaidInTheProgramsName) {
  using Writer = std::string (*)(std::string_view);
  const std::vector<std::pair<Writer, const char*>> programs = {{testing::asNec2dOutput, "NEC-2D"},
                                                                {testing::asFortranNec2Output, "NEC-2"}};
  for (const auto& [write, program] : programs) {
    std::string listing = write(nec2cListing("examples/dipole_20m_fs.nec"));
    listing = listing.substr(0, listing.find("RADIATION PATTERNS"));
    listing = listing.substr(0, listing.rfind('\n') + 1) + "  GEOMETRY DATA CARD ERROR\n";
    const PatternTextConversion got = convertPatternText(listing, {});
    EXPECT_FALSE(got.converted);
    EXPECT_EQ(got.error, std::string(program) + " stopped before a pattern was computed: GEOMETRY DATA CARD ERROR");
  }
}

TEST(FortranFixed, WritesAsFortranDoes) {
  EXPECT_EQ(testing::fortranFixed(0.0, 8, 2), "     .00");
  EXPECT_EQ(testing::fortranFixed(-0.5, 8, 2), "    -.50");
  EXPECT_EQ(testing::fortranFixed(-999.99, 8, 2), " -999.99");
  EXPECT_EQ(testing::fortranFixed(-1000.0, 7, 2), "*******");
}

}  // namespace
}  // namespace lobeview
