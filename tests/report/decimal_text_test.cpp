// Two-decimal figures: the integer rounding gives what the full decimal expansion gives, for every kind of double
// and especially at the halves, where only the exact binary value tells which way to round.
#include "report/decimal_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace lobeview {
namespace {

TEST(TwoDecimals, NamedValues) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.00"},
      {-0.0, "0.00"},
      {0.125, "0.13"},
      {-0.125, "-0.13"},  // exact halves go away
      {2.675, "2.67"},
      {1.005, "1.00"},
      {1.015, "1.01"},
      {0.004999, "0.00"},  // just below their halves
      {-0.004, "0.00"},
      {-0.005, "-0.01"},
      {99.995, "100.00"},
      {6.3599999, "6.36"},
      {1e-320, "0.00"},
      {1234567.891, "1234567.89"},
      {4503599627370495.5, "4503599627370495.50"},
      {9007199254740993.0, "9007199254740992.00"},
      {1e300, nullptr},  // the last one: whatever the expansion says
  };
  for (const Case& c : cases) {
    const std::string expected = c.text ? c.text : twoDecimalsByExpansion(c.value);
    EXPECT_EQ(twoDecimals(c.value), expected) << c.value;
    EXPECT_EQ(twoDecimalsByExpansion(c.value), expected) << c.value;
  }
  EXPECT_EQ(twoDecimals(INFINITY), "inf");
  EXPECT_EQ(twoDecimals(-INFINITY), "-inf");
  EXPECT_EQ(twoDecimals(NAN), "nan");
}

TEST(TwoDecimals, AgreeWithTheExpansionEverywhere) {
  std::mt19937_64 random(17);
  std::vector<double> values;
  // Every exponent from the subnormals up past 2^53, random mantissas, both signs.
  for (int i = 0; i < 40000; ++i) {
    const std::uint64_t bits = random() & ~(std::uint64_t{0x7FF} << 52);
    const std::uint64_t field = random() % 1090;  // up to 2^66
    values.push_back(std::bit_cast<double>(bits | field << 52));
  }
  // Figures' own range with the binary halves of hundredths and their neighbours: k/8 is a half of a hundredth
  // for odd k, and only the exact value tells 0.125 from its neighbours.
  for (int k = -8000; k <= 8000; ++k) {
    const double v = k / 8.0;
    values.insert(values.end(), {v, std::nextafter(v, 1e9), std::nextafter(v, -1e9), k / 200.0, k * 0.01});
  }
  for (const double v : values) ASSERT_EQ(twoDecimals(v), twoDecimalsByExpansion(v)) << std::hexfloat << v;
}

}  // namespace
}  // namespace lobeview
