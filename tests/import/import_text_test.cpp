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
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  if (decimalComma) std::replace(text.begin(), text.end(), ',', '.');
  Real value{};
  const auto [end, ec] = realFromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

template <typename Real>
bool sameBits(std::optional<Real> a, std::optional<Real> b) {
  return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(Real)) == 0);
}

void expectAsTheLibrary(const std::string& text) {
  for (const bool comma : {false, true}) {
    EXPECT_TRUE(sameBits(importNumber(text, comma), libraryNumber<double>(text, comma))) << text << " " << comma;
    EXPECT_TRUE(sameBits(importGain(text, comma), libraryNumber<float>(text, comma))) << text << " " << comma;
  }
}

TEST(ImportNumber, ReadsEveryNumberAsTheLibraryDoes) {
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
                           "1.00000005960464477539"})
    expectAsTheLibrary(text);
  // Decimals of every shape the formats write, from a fixed sequence.
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return unsigned(state >> 33);
  };
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const unsigned length = 1 + next() % 14;
    for (unsigned k = 0; k < length; ++k) {
      const unsigned pick = next() % 100;
      text += pick < 85 ? char('0' + next() % 10) : pick < 93 ? '.' : pick < 96 ? '-' : pick < 98 ? ',' : '+';
    }
    expectAsTheLibrary(text);
    if (::testing::Test::HasFailure()) break;
  }
}

// The cut the samples give, made the plain way: every angle into 0..360, a stable sort, repeated angles averaged.
ImportedCut sortedCut(std::vector<std::pair<double, float>> samples) {
  for (auto& [angle, gain] : samples) {
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0) angle += 360.0;
    if (angle >= 360.0) angle = 0.0;
  }
  std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ImportedCut cut;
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
    for (std::size_t i = 0; i < angles.size(); ++i) s.emplace_back(angles[i], float(i) * 0.1f - 3.0f);
    return s;
  };
  std::vector<double> rising, falling, fromNinety, fallingFromZero, shuffled;
  for (int a = 0; a < 360; a += 2) rising.push_back(a);
  for (int a = 358; a >= 0; a -= 2) falling.push_back(a);
  for (int k = 0; k < 180; ++k) fromNinety.push_back((90 + 2 * k) % 360);
  for (int k = 0; k < 180; ++k) fallingFromZero.push_back(-2.0 * k);  // 0, -2, ...: 0, 358, 356, ...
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
