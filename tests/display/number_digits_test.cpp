// formatNumberField against the single's complete decimal expansion from the C library (%.160f holds every float
// exactly), rounded half away from zero at the field's last decimal: many floats, the halves between decimals and
// their neighbours, every exponent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "display/display_surface.h"

namespace lobeview {
namespace {

constexpr int kPositions = 12;  // room for every value tested: no "%" overflow

// What a field of 12 integer positions and `decimals` decimals (-1: no point) must show.
std::string expectedField(float value, int decimals) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%.160f", std::fabs(double(value)));
  std::string all(buffer);
  const std::size_t point = all.find('.');
  const std::size_t keep = static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
  const bool up = all[point + 1 + keep] >= '5';
  std::string digits = all.substr(0, point) + all.substr(point + 1, keep);
  if (up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  std::string integer = digits.substr(0, digits.size() - keep);
  integer.erase(0,
                integer.find_first_not_of('0') == std::string::npos ? integer.size() : integer.find_first_not_of('0'));
  if (integer.empty()) integer = "0";
  std::string text = (value < 0.0f ? "-" : "") + integer;
  if (decimals >= 0) text += "." + digits.substr(digits.size() - keep);
  return std::string(static_cast<std::size_t>(kPositions) - text.size() + (decimals >= 0 ? keep + 1 : 0), ' ') + text;
}

constexpr int kDecimals[] = {-1, 0, 1, 2, 3, 5, 8};

void expectField(float value) {
  for (const int decimals : kDecimals)
    ASSERT_EQ(formatNumberField(value, kPositions, decimals), expectedField(value, decimals))
        << std::hexfloat << value << " with " << decimals << " decimals";
}

TEST(NumberDigits, RandomSinglesOfEveryExponent) {
  std::mt19937 random(1983);
  std::uniform_int_distribution<std::uint32_t> bits(0, 0x501502F9u);  // up to 1e10, denormals included
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t pattern = bits(random) | (i % 2 == 0 ? 0x80000000u : 0u);
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    expectField(value);
  }
}

TEST(NumberDigits, HalvesBetweenDecimalsAndTheirNeighbours) {
  for (int d = 0; d <= 5; ++d) {
    const double unit = std::pow(10.0, -d);
    for (int k = -3000; k <= 3000; k += 7) {
      const float half = static_cast<float>((double(k) + 0.5) * unit);
      expectField(half);
      expectField(std::nextafter(half, 1.0e30f));
      expectField(std::nextafter(half, -1.0e30f));
    }
  }
  for (const float value : {0.0f, -0.0f, 999.995f, 999.996f, 2.675f, 1.005f, 0.125f, 1.0e-45f, 9999999999.0f})
    expectField(value);
}

}  // namespace
}  // namespace lobeview
