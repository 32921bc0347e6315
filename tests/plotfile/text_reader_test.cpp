// The line and value rules shared by plot files and the plot listing.
#include "plotfile/text_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/named_cases.h"

namespace lobeview {
namespace {

using namespace std::string_literals;

// Reads values until the text runs out; nullopt marks the read failure that ends the sequence.
std::vector<std::optional<float>> valuesOf(std::string_view text, int count) {
  TextReader reader(text);
  std::vector<std::optional<float>> values;
  for (int i = 0; i < count; ++i) {
    try {
      values.push_back(reader.readValue());
    } catch (const PlotFileError&) {
      values.push_back(std::nullopt);
      break;
    }
  }
  return values;
}

struct ValueCase {
  const char* name;
  std::string text;
  std::vector<std::optional<float>> expected;  // nullopt: the read fails there
};

class ValueRules : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueRules, ReadsTheValuesTheLayoutHolds) {
  const ValueCase& c = GetParam();
  const auto values = valuesOf(c.text, static_cast<int>(c.expected.size()));
  ASSERT_EQ(values.size(), c.expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(values[i].has_value(), c.expected[i].has_value()) << "value " << i;
    // Bitwise equality: the conversion must be the correctly rounded single, not a near one.
    if (values[i]) {
      EXPECT_EQ(*values[i], *c.expected[i]) << "value " << i;
    }
  }
}

const std::optional<float> kFails = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Layouts, ValueRules,
    ::testing::Values(
        ValueCase{"CommaAndBlank", "-3.5, -4\r\n", {-3.5f, -4.0f, kFails}},
        ValueCase{"BlankOnly", "-3.5 -4\r\n", {-3.5f, -4.0f, kFails}},
        ValueCase{"OneToALine", "-3.5\r\n-4\r\n", {-3.5f, -4.0f, kFails}},
        ValueCase{"CommaAtLineEndGivesAZero", "-3.5,\r\n-4\r\n", {-3.5f, 0.0f, -4.0f, kFails}},
        ValueCase{"EmptyLineGivesAZero", "1\r\n\r\n2\r\n", {1.0f, 0.0f, 2.0f, kFails}},
        ValueCase{"BlanksAroundTheComma", "   7  ,  8  \r\n9", {7.0f, 8.0f, 9.0f, kFails}},
        ValueCase{"TwoCommasGiveAZeroBetween", "1,,2", {1.0f, 0.0f, 2.0f}},
        ValueCase{"LoneCarriageReturnEndsTheValue", "4\r5\r\n", {4.0f, 5.0f, kFails}},
        ValueCase{"LineFeedAloneIsPartOfTheText", "1\n2\r\n", {12.0f, kFails}},
        ValueCase{"TabsInsideANumberAreSkipped", "-1\t2.5\r\n\t+3\r\n", {-12.5f, 3.0f}},
        ValueCase{"DExponents", "1.5D2\r\n2d-1\r\n3E+1\r\n-4e0\r\n", {150.0f, 0.2f, 30.0f, -4.0f}},
        ValueCase{"ExponentWithoutDigits", "1e\r\n2E+\r\n", {1.0f, 2.0f}},
        ValueCase{"PointForms", ".5\r\n5.\r\n+.25\r\n", {0.5f, 5.0f, 0.25f}},
        ValueCase{"NonNumbersGiveZero", "nan,inf,-Infinity,abc,.,-,E5", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        ValueCase{"TheNumberEndsAtTheFirstStranger", "12abc,0x1p3,5#,1.2.3,7-8", {12.0f, 0.0f, 5.0f, 1.2f, 7.0f}},
        ValueCase{"CtrlZEndsTheText",
                  "6\x1a"
                  "7\r\n",
                  {6.0f, kFails}},
        ValueCase{"NothingButBlanksLeftIsAReadFailure", "1\r\n   ", {1.0f, kFails}},
        ValueCase{"EmptyTextIsAReadFailure", "", {kFails}}, ValueCase{"TooLargeForASingle", "1e39", {kFails}},
        ValueCase{"LargestSingleStillReads", "3.4028235e38,3.40282357e38", {FLT_MAX, kFails}},
        ValueCase{"UnderflowReadsAsZero", "1e-50,-7e-46", {0.0f, 0.0f}},
        ValueCase{"UnderflowToASubnormal", "1e-40,1.4e-45", {1e-40f, 0x1p-149f}},
        ValueCase{"CorrectlyRoundedToSingleNotViaDouble",
                  // 1 + 2^-24 + 2^-60 rounds up as a single; through a double it would tie and round to 1.
                  "1.0000000596046447762579867",
                  {0x1.000002p0f}}),
    testing::CaseName());

TEST(ValueConversion, LongDigitStringsRoundAsTheWholeNumber) {
  // 16777217 lies halfway between two singles: alone it rounds to even, with any later nonzero digit upwards,
  // however far out that digit stands.
  const std::string zeros(300, '0');
  EXPECT_EQ(convertValueText("16777217." + zeros), 16777216.0f);
  EXPECT_EQ(convertValueText("16777217." + zeros + "1"), 16777218.0f);
  EXPECT_EQ(convertValueText("0." + zeros + "1e301"), 1.0f);
  EXPECT_EQ(convertValueText("1" + zeros + "e-300"), 1.0f);
  EXPECT_EQ(convertValueText("-0." + zeros + "25D+301"), -2.5f);
}

TEST(ValueConversion, HugeExponentsAndDigitRunsAreDecidedWithoutConverting) {
  EXPECT_THROW(convertValueText("1e99999999999999999999999"), PlotFileError);
  EXPECT_EQ(convertValueText("1e-99999999999999999999999"), 0.0f);
  EXPECT_EQ(convertValueText("0e99999999999999999999999"), 0.0f);
  const std::string ones(1'000'000, '1');
  EXPECT_THROW(convertValueText(ones), PlotFileError);
  EXPECT_EQ(convertValueText("0." + std::string(1'000'000, '0') + "1"), 0.0f);
  EXPECT_EQ(convertValueText(ones + "e-999999"), 1.11111111111111111f);
  EXPECT_EQ(convertValueText("0." + ones), 0.111111111111111111f);
}

// Plain decimals (at most 7 significant digits, at most 10 decimals) take a fast road: it must give the bits the
// general conversion gives, on every shape of such a text and on the decimals closest to the halfway points
// between singles, where a conversion that rounds twice or inexactly goes wrong.
TEST(ValueConversion, PlainDecimalsConvertAsTheGeneralRoadDoes) {
  std::mt19937 random(17);
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0",
                                    "0.",
                                    ".5",
                                    "-.5",
                                    "00.000",
                                    "9999999",
                                    "-9999999.",
                                    "0.0000000001",
                                    "0.00000000001",
                                    "99999.99",
                                    "1.0000001",
                                    "16777215",
                                    "12345678",
                                    "0.1",
                                    "0.3",
                                    "-96.33",
                                    "3.4028235",
                                    "1.1754944"};
  char buffer[64];
  for (int i = 0; i < 100000; ++i) {
    // Random digit strings with the point anywhere, leading zeros and signs.
    const int length = 1 + int(random() % 12);
    std::string text = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
    const int pointAt = int(random() % (length + 1));
    for (int k = 0; k < length; ++k) {
      if (k == pointAt) text += '.';
      text += char('0' + random() % 10);
    }
    texts.push_back(text);
    // The decimals of 3 to 7 digits nearest the halfway point between a single and the next one up.
    const float f = std::ldexp(float(random() % (1u << 24)), int(random() % 40) - 34);
    const double half = (double(f) + double(std::nextafter(f, INFINITY))) / 2;
    const int decimals = int(random() % 11);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, half);
    texts.push_back(buffer);
  }
  for (const std::string& text : texts) {
    const float fast = convertValueText(text);
    const float exact = convertValueTextExactly(text);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(exact)) << text;
  }
}

// Every value of a long text of random values and separators, read one at a time and in runs of plain values,
// must give the bits of the general conversion and leave the reader at the next value.
TEST(ValueConversion, ValuesInATextReadAsEachAlone) {
  std::mt19937 random(29);
  const char* separators[] = {"\r\n", ",", " ", "  ,  ", " \r\n", "\r"};
  const char others[] = "0123456789..--+eEDd\t\xc3/:";
  // Zeros with a sign, leading zeros and the ends of the range of a plot file's usual "-12.34", among the others.
  std::vector<std::string> values = {"-0.00", "0.00", "-00.00", "00.00", "-0.01", "99.99", "-99.99", "09.90", "-1.5"};
  std::string text;
  for (const std::string& value : values) text += value + "\r\n";
  for (int i = 0; i < 100000; ++i) {
    std::string value = random() % 3 == 0 ? "-" : random() % 9 == 0 ? "+" : "";
    const int length = 1 + int(random() % 9);
    const int pointAt = random() % 4 == 0 ? -1 : int(random() % (length + 1));
    for (int k = 0; k < length; ++k) {
      if (k == pointAt) value += '.';
      value += char('0' + random() % 10);
    }
    // Now and then a byte that is no digit inside the value or at its end.
    if (random() % 8 == 0) value.insert(random() % (value.size() + 1), 1, others[random() % (sizeof others - 1)]);
    values.push_back(value);
    text += value + separators[random() % std::size(separators)];
  }
  // The bits, or nothing for a value out of range (an exponent may have come in), which the read reports.
  auto bitsOf = [](auto convert) -> std::optional<std::uint32_t> {
    try {
      return std::bit_cast<std::uint32_t>(convert());
    } catch (const PlotFileError&) {
      return std::nullopt;
    }
  };
  TextReader reader(text);
  for (const std::string& value : values)
    ASSERT_EQ(bitsOf([&] { return reader.readValue(); }), bitsOf([&] { return convertValueTextExactly(value); }))
        << value;
  EXPECT_TRUE(reader.atEnd());
  // Runs of plain values in one go, each run up to a few values long, and readValue where a run stops.
  TextReader runs(text);
  std::size_t inRuns = 0;
  for (std::size_t i = 0; i < values.size();) {
    float got[4];
    const std::size_t n = runs.readPlainValues(got, std::min<std::size_t>(random() % 5, values.size() - i));
    for (std::size_t k = 0; k < n; ++k, ++i)
      ASSERT_EQ(bitsOf([&] { return got[k]; }), bitsOf([&] { return convertValueTextExactly(values[i]); }))
          << values[i];
    inRuns += n;
    if (i == values.size()) break;
    ASSERT_EQ(bitsOf([&] { return runs.readValue(); }), bitsOf([&] { return convertValueTextExactly(values[i]); }))
        << values[i];
    ++i;
  }
  EXPECT_TRUE(runs.atEnd());
  EXPECT_GT(inRuns, values.size() / 4);
}

TEST(ValueConversion, NegativeZeroIsPlainZero) {
  EXPECT_FALSE(std::signbit(convertValueText("-0")));
  EXPECT_FALSE(std::signbit(convertValueText("-1e-50")));
}

struct LineCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // all the lines the text holds, then the end
};

class LineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRules, SplitsAtCarriageReturns) {
  const LineCase& c = GetParam();
  TextReader reader(c.text);
  std::vector<std::string> lines;
  while (!reader.atEnd()) lines.push_back(reader.readLine());
  EXPECT_EQ(lines, c.lines);
  EXPECT_THROW(reader.readLine(), PlotFileError);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LineRules,
                         ::testing::Values(LineCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                                           LineCase{"LastLineWithoutLineEnd", "a\r\n b ", {"a", " b "}},
                                           LineCase{"LineFeedAloneIsAnOrdinaryCharacter", "a\nb\r\nc", {"a\nb", "c"}},
                                           LineCase{"OnlyOneLineFeedBelongsToTheLineEnd", "a\r\n\nb", {"a", "\nb"}},
                                           LineCase{"LoneCarriageReturn", "a\r\r\nb", {"a", "", "b"}},
                                           LineCase{"EmptyLines", "\r\n\r\n", {"", ""}},
                                           LineCase{"CtrlZEndsTheText",
                                                    "a\r\nb\x1a"
                                                    "c\r\nd",
                                                    {"a", "b"}},
                                           LineCase{"NulAndHighBytesStay", "a\0\xff\r\n"s, {"a\0\xff"s}},
                                           LineCase{"NothingAtAll", "", {}}),
                         testing::CaseName());

TEST(LineRules, ValuesAndLinesShareOnePosition) {
  // The 91st value consumes its line end, so the next line is whole.
  TextReader reader("1.5\r\nElevation\r\n2,3");
  EXPECT_EQ(reader.readValue(), 1.5f);
  EXPECT_EQ(reader.readLine(), "Elevation");
  EXPECT_EQ(reader.readValue(), 2.0f);
  EXPECT_EQ(reader.readValue(), 3.0f);
  EXPECT_TRUE(reader.atEnd());
}

}  // namespace
}  // namespace lobeview
