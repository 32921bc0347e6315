// The stand-in for floating from_chars (used where the C++ library has none, as in the WebAssembly build) against
// the library's own: the same end of the number, the same error and the same bits, for float and double, over the
// texts that decide it: ties between two singles written out exactly, the values just beside them, shortest and
// long forms of random values of every exponent, the edges of the range and the syntax's corners.
#include "base/portability.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace lobeview {
namespace {

template <typename Real>
void expectSameAsLibrary(const std::string& text) {
  Real ours = Real(12345), theirs = Real(12345);
  const char* first = text.data();
  const char* last = first + text.size();
  const std::from_chars_result a = portableRealFromChars(first, last, ours);
  const std::from_chars_result b = std::from_chars(first, last, theirs);
  ASSERT_EQ(a.ec, b.ec) << "\"" << text << "\"";
  ASSERT_EQ(a.ptr - first, b.ptr - first) << "\"" << text << "\"";
  if (a.ec != std::errc()) return;
  using Bits = std::conditional_t<sizeof(Real) == 4, std::uint32_t, std::uint64_t>;
  ASSERT_EQ(bitCast<Bits>(ours), bitCast<Bits>(theirs)) << "\"" << text << "\"";
}

void expectBoth(const std::string& text) {
  expectSameAsLibrary<float>(text);
  expectSameAsLibrary<double>(text);
}

std::string printed(const char* format, double value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

TEST(PortableFromChars, SyntaxCornersAndRangeEdges) {
  for (const char* text : {"0",
                           "-0",
                           "0.0",
                           ".5",
                           "5.",
                           "-.25",
                           "1e",
                           "1e+",
                           "1e-",
                           "1E5",
                           "1e5x",
                           ".e1",
                           "e1",
                           ".",
                           "-",
                           "",
                           " 1",
                           "+1",
                           "--1",
                           "0x1p3",
                           "1.2.3",
                           "00012",
                           "1,5",
                           "inf",
                           "-INF",
                           "infinity",
                           "Infinit",
                           "nan",
                           "NaN(abc_1)",
                           "nan(",
                           "nanx",
                           "3.4028234e38",
                           "3.4028236e38",
                           "1e39",
                           "1e309",
                           "-1e400",
                           "1e-45",
                           "7e-46",
                           "1e-46",
                           "1e-400",
                           "2.4703282292062327e-324",
                           "2.4703282292062328e-324",
                           "1.17549435e-38",
                           "4.9e-324",
                           "123456789012345678901234567890"}) {
    expectBoth(text);
  }
}

TEST(PortableFromChars, TiesAndRandomValuesOfEveryExponent) {
  std::mt19937 random(13);
  std::uniform_int_distribution<std::uint32_t> floatBits(0, 0x7f7ffffe);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t bits = floatBits(random);
    const float low = bitCast<float>(bits);
    const float high = bitCast<float>(bits + 1);
    // The midpoint of two neighbouring singles has 25 significant bits: exact as a double, and printed exactly.
    const double tie = (double(low) + double(high)) / 2;
    expectBoth(printed("%.60g", tie));
    expectBoth(printed("%.60g", std::nextafter(tie, 0.0)));
    expectBoth(printed("%.60g", std::nextafter(tie, 1e300)));
    expectBoth(printed("%.9g", low));
    char shortest[64];
    const std::to_chars_result end = std::to_chars(shortest, shortest + sizeof shortest, low);
    expectBoth(std::string(shortest, end.ptr));
  }
}

}  // namespace
}  // namespace lobeview
