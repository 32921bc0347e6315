// The number and sample rules every pattern reader shares: numbers read exactly as the library's correctly rounded
// conversion reads them (the quick way for plain decimals included), and samples in any order made into the same
// cut however they came.
#include "import/import_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/portability.h"

namespace lobeview {
namespace {

// The library's reading of a number as the readers take one: a leading '+' allowed, a decimal comma where asked.
template <typename Real>
std::optional<Real> libraryNumber(std::string text, bool decimalComma) {
  // One '+' is dropped and no more, so "+-1" goes on as "-1", while a lone "+" goes on as empty
  // text, which holds no number.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  if (decimalComma) std::replace(text.begin(), text.end(), ',', '.');
  Real value{};
  const auto [end, ec] = realFromChars(text.data(), text.data() + text.size(), value);
  // A text counts where the conversion used the whole of it: "1 " and "5-3" stop short of the end.
  // The finite check turns down "inf" and "nan", which a conversion in the manner of from_chars
  // accepts.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The bytes are compared because == takes 0 and -0 for equal, and a reader that lost the sign of
// "-0.00" would pass. Two empty results agree; the !a test keeps them from being dereferenced.
template <typename Real>
bool sameBits(std::optional<Real> a, std::optional<Real> b) {
  return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(Real)) == 0);
}

// Both comma settings are tried: "0,25" has to give 0.25 under one and nothing under the other.
// The gain is held against the direct conversion to float, so a double narrowed to float fails
// wherever its two roundings end on another value.
void expectAsTheLibrary(const std::string& text) {
  for (const bool comma : {false, true}) {
    EXPECT_TRUE(sameBits(importNumber(text, comma), libraryNumber<double>(text, comma))) << text << " " << comma;
    EXPECT_TRUE(sameBits(importGain(text, comma), libraryNumber<float>(text, comma))) << text << " " << comma;
  }
}

TEST(ImportNumber, ReadsEveryNumberAsTheLibraryDoes) {
  // Some entries are rounding ties: 16777217 is 2^24 + 1, halfway between two floats, and
  // 9007199254740993 is 2^53 + 1, halfway between two doubles; rounding to even takes the
  // neighbour one lower. Others are malformed, and both readers must turn them down alike.
  for (const char* text : {"0",
                           "-0",
                           "+0",
                           "-0.00",
                           "12.5",
                           "-12.5",
                           "0,25",
                           ".5",
                           "-.50",
                           "5.",
                           ".",
                           "-",
                           "+",
                           "+-1",
                           "1e3",
                           "1E-2",
                           "0.1",
                           "0.3",
                           "16777217",
                           "9007199254740993",
                           "1234567.8",
                           "0.0000000001",
                           "0.00000000001",
                           "123456789012345.6",
                           "3.4028236e38",
                           "1e400",
                           "inf",
                           "nan",
                           "1,5,0",
                           "1.5.0",
                           " 1",
                           "1 ",
                           "0x10",
                           "00012.50",
                           "999999999999999",
                           "9999999999999999",
                           "-999.99",
                           "1.00000005960464477539",
                           "1e-5",
                           "1E+5",
                           "-1e-5",
                           "2e",
                           "1 5",
                           "1\t5",
                           "1;5",
                           "0,-42.63",
                           "1.5,2",
                           "5-3",
                           "12345678,12345678",
                           "0.0000000000000000000001",
                           "00000000000000000000012.5",
                           "nan(a-b)"})
    expectAsTheLibrary(text);
  // Decimals of every shape the formats write, from a fixed sequence.
  std::uint64_t state = 12345;
  // A linear congruential step, modulo 2^64 by unsigned wraparound. The shift keeps the upper 31
  // bits, since the low bits of such a sequence repeat after short periods. The fixed start makes
  // a failure come back on the next run.
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return unsigned(state >> 33);
  };
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const unsigned length = 1 + next() % 14;
    for (unsigned k = 0; k < length; ++k) {
      const unsigned pick = next() % 100;
      // Of 100 picks 85 stand for a digit, 8 for a point, 3 for a minus, 2 for a comma and 2 for a
      // plus, so broken texts like "1.-2" come up beside plain decimals.
      text += pick < 85 ? char('0' + next() % 10) : pick < 93 ? '.' : pick < 96 ? '-' : pick < 98 ? ',' : '+';
    }
    expectAsTheLibrary(text);
    // HasFailure covers the whole test, so a failure in the list above also ends this loop, after
    // one round.
    if (::testing::Test::HasFailure()) break;
  }
}

// A row's wanted fields as the readers take them the general way: split, then each field read alone.
std::optional<std::vector<double>> generalRow(std::string_view line, char separator, bool comma, unsigned wanted,
                                              unsigned singles) {
  const std::vector<std::string_view> fields = splitFields(line, std::string_view(&separator, 1));
  std::vector<double> values(32);
  for (std::size_t i = 0; i < 32; ++i) {
    // A field that is not wanted is not read, so "word" in "10,word,-3.5" does no harm under the
    // mask 0b101; its slot stays 0.
    if ((wanted >> i & 1) == 0) continue;
    if (i >= fields.size()) return std::nullopt;
    // A single is rounded to float and then widened, so -41.73 taken as a single does not have the
    // bits of the double -41.73. The quick reading has to show the same rounding.
    const std::optional<double> value =
        (singles >> i & 1) != 0 ? std::optional<double>(importGain(fields[i], comma)) : importNumber(fields[i], comma);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  return values;
}

// The quick reading of a row gives what the general one gives, wherever it gives anything; and it does so for the
// rows the formats write.
TEST(PlainRow, GivesWhatSplittingAndReadingEachFieldGives) {
  struct Case {
    const char* name;
    const char* line;
    char separator;
    bool comma;
    // Bit i stands for field i, counted from 0: in the FF Tab row 0b1001 wants field 0 (358) and
    // field 3 (7,15), and the singles mask 0b1000 has the latter read as a float.
    unsigned wanted, singles;
    bool quick;  // the row is taken the quick way
  };
  const Case cases[] = {
      {"Planet row", "123 4.56", ' ', false, 0b11, 0, true},
      {"Planet row with tabs and more", "7\t\t1.88  x", ' ', false, 0b11, 0, true},
      {"FF Tab row, decimal comma", "  358  -99,99    7,15    7,15    0,00   45,50", ' ', true, 0b1001, 0b1000, true},
      {"MININEC row", "90,194,-999.00,-4.24,-4.24", ',', false, 0b10011, 0b10000, true},
      {"NSMA point, trailing comma", "-18,-4.12,", ',', false, 0b11, 0, true},
      {"padded fields", " 1 , 2 ", ',', false, 0b11, 0, true},
      {"semicolons, decimal comma", "10;-41,73", ';', true, 0b11, 0b10, true},
      {"tab-separated, padded", "10 \t -41.73", '\t', false, 0b11, 0b10, true},
      {"a field skipped", "10,word,-3.5", ',', false, 0b101, 0b100, true},
      {"an exponent", "10 1e3", ' ', false, 0b11, 0, false},
      {"a field too few", "10", ' ', false, 0b11, 0, false},
      {"an empty field", "10,,3", ',', false, 0b111, 0, false},
      {"a field goes on", "10 4.5x", ' ', false, 0b11, 0, false},
      {"two numbers in a field", "1 2,3", ',', false, 0b11, 0, false},
      {"digits beyond a double's", "1,12345678901234567", ',', false, 0b11, 0, false},
      {"a lone sign", "-,5", ',', false, 0b11, 0, false},
      {"a comma that parts fields, not a decimal one", ",1", ',', true, 0b1, 0, false},
      {"empty", "", ',', false, 0b1, 0, false},
  };
  for (const Case& c : cases) {
    double values[32] = {};
    const bool quick = plainRow(c.line, c.separator, c.comma, c.wanted, c.singles, values);
    EXPECT_EQ(quick, c.quick) << c.name;
    const auto general = generalRow(c.line, c.separator, c.comma, c.wanted, c.singles);
    // A row turned down leaves nothing to compare: "10 1e3" is refused here although the general
    // way reads it, and "10" with two fields wanted gives nothing either way.
    if (!quick) continue;
    ASSERT_TRUE(general.has_value()) << c.name;
    for (std::size_t i = 0; i < 32; ++i)
      if ((c.wanted >> i & 1) != 0) {
        EXPECT_EQ(std::memcmp(&values[i], &(*general)[i], sizeof(double)), 0) << c.name;
      }
  }
  // Rows of every shape from a fixed sequence: never a value the general reading does not give.
  std::uint64_t state = 777;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return unsigned(state >> 33);
  };
  const char separators[] = {' ', ',', ';', '\t'};
  int quickOnes = 0;
  for (int i = 0; i < 100000; ++i) {
    std::string line;
    const unsigned length = next() % 24;
    for (unsigned k = 0; k < length; ++k) {
      const unsigned pick = next() % 100;
      line += pick < 60   ? char('0' + next() % 10)
              : pick < 70 ? '.'
              : pick < 76 ? '-'
              : pick < 84 ? ','
              : pick < 88 ? ';'
              : pick < 94 ? ' '
              : pick < 97 ? '\t'
                          : 'e';
    }
    const char separator = separators[next() % 4];
    const bool comma = next() % 2 == 0;
    const unsigned wanted = 1 + next() % 15, singles = next() % 16;
    double values[32] = {};
    if (!plainRow(line, separator, comma, wanted, singles, values)) continue;
    ++quickOnes;
    const auto general = generalRow(line, separator, comma, wanted, singles);
    ASSERT_TRUE(general.has_value()) << "'" << line << "' " << separator << " " << comma << " " << wanted;
    for (std::size_t k = 0; k < 4; ++k)
      if ((wanted >> k & 1) != 0) {
        ASSERT_EQ(std::memcmp(&values[k], &(*general)[k], sizeof(double)), 0) << "'" << line << "' " << separator;
      }
  }
  // Rows turned down are skipped above, so a plainRow that took none of them would pass the loop
  // with nothing compared; this floor catches that.
  EXPECT_GT(quickOnes, 1000);  // the sequence reaches the quick road often
}

// The cut the samples give, made the plain way: every angle into 0..360, a stable sort, repeated angles averaged.
ImportedCut sortedCut(std::vector<std::pair<double, float>> samples) {
  // fmod keeps the sign of its first argument: -2 stays -2 and becomes 358, while 360 becomes 0.
  // The last test is for tiny negative angles: -1e-20 + 360 rounds to 360 itself, which has to be
  // 0.
  for (auto& [angle, gain] : samples) {
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0) angle += 360.0;
    if (angle >= 360.0) angle = 0.0;
  }
  // Samples of one angle stay in the order they came, and so are added in that order; a
  // floating-point sum can change with it.
  std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ImportedCut cut;
  // Each round takes the run from i up to j that shares one angle. The first comparison is of a
  // sample with itself, so j passes i and the division is not by zero. In "repeats rising" 360 has
  // become 0 and joins the first sample: gains of -3.0 and -2.5 average to -2.75.
  for (std::size_t i = 0; i < samples.size();) {
    std::size_t j = i;
    double sum = 0.0;
    while (j < samples.size() && samples[j].first == samples[i].first) sum += double(samples[j++].second);
    cut.angleDeg.push_back(samples[i].first);
    cut.gainDb.push_back(float(sum / double(j - i)));
    i = j;
  }
  return cut;
}

TEST(CutOfSamples, EveryOrderGivesTheSortedCut) {
  const auto samples = [](std::vector<double> angles) {
    std::vector<std::pair<double, float>> s;
    // The gain rises by 0.1 with the place in the list, -3.0, -2.9 and so on, so a gain that ends
    // up at the wrong angle shows.
    for (std::size_t i = 0; i < angles.size(); ++i) s.emplace_back(angles[i], float(i) * 0.1f - 3.0f);
    return s;
  };
  std::vector<double> rising, falling, fromNinety, fallingFromZero, shuffled;
  for (int a = 0; a < 360; a += 2) rising.push_back(a);
  for (int a = 358; a >= 0; a -= 2) falling.push_back(a);
  for (int k = 0; k < 180; ++k) fromNinety.push_back((90 + 2 * k) % 360);
  for (int k = 0; k < 180; ++k) fallingFromZero.push_back(-2.0 * k);  // 0, -2, ...: 0, 358, 356, ...
  // 67 and 180 share no factor, so each even angle comes up once: 0, 134, 268, 42 and on.
  for (int k = 0; k < 180; ++k) shuffled.push_back((k * 67) % 180 * 2);
  const std::vector<std::pair<const char*, std::vector<double>>> orders = {
      {"rising", rising},
      {"falling", falling},
      {"rising from 90 round", fromNinety},
      {"falling from 0 round", fallingFromZero},
      {"shuffled", shuffled},
      {"repeats rising", {0, 10, 10, 20, 30, 360}},
      {"repeats falling", {30, 20, 20, 10, 0}},
      {"repeats across the turn", {350, 0, 10, 350}},
      {"one", {5}},
      {"none", {}},
  };
  for (const auto& [name, angles] : orders) {
    std::size_t repeated = 0;
    const ImportedCut got = cutOfSamples(samples(angles), &repeated);
    const ImportedCut want = sortedCut(samples(angles));
    EXPECT_EQ(got.angleDeg, want.angleDeg) << name;
    EXPECT_EQ(got.gainDb, want.gainDb) << name;
  }
}

}  // namespace
}  // namespace lobeview
