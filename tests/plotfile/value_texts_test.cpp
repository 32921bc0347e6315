// The conversions of value texts to singles, held against bits recorded in tests/web/value_bits.txt: a plot file's
// value and a typed number answer, over a corpus of hard cases (ties between two singles, long digit strings, the
// edges of the range, subnormals, texts that are refused). The web build reads the same corpus to the same bits
// (tests/web/node_golden_test.js), so that both builds read every plot file alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "base/portability.h"
#include "display/display_surface.h"
#include "plotfile/text_reader.h"
#include "support/test_support.h"

namespace lobeview::testing {
namespace {

std::string bitsText(bool read, float value) {
  if (!read) return "refused";
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(bitCast<std::uint32_t>(value)));
  return text;
}

std::string plotValueBits(const std::string& text) {
  try {
    return bitsText(true, convertValueText(text));
  } catch (const PlotFileError&) {
    return bitsText(false, 0.0f);
  }
}

std::string answerBits(const std::string& text) {
  float value = 0.0f;
  const bool read = parseNumberAnswer(text, value);
  return bitsText(read, value);
}

TEST(ValueTexts, ConvertToTheRecordedBits) {
  std::map<std::string, std::pair<std::string, std::string>> recorded;
  std::ifstream bits(sourcePath("tests/web/value_bits.txt"));
  for (std::string line; std::getline(bits, line);) {
    const std::size_t a = line.find('\t');
    const std::size_t b = line.find('\t', a + 1);
    ASSERT_NE(b, std::string::npos) << line;
    recorded[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
  }
  std::ifstream texts(sourcePath("tests/web/value_texts.txt"));
  int count = 0;
  for (std::string text; std::getline(texts, text);) {
    if (text.empty() || text[0] == '#') continue;
    ++count;
    const auto found = recorded.find(text);
    ASSERT_NE(found, recorded.end()) << "no recorded bits for \"" << text << "\"";
    EXPECT_EQ(plotValueBits(text), found->second.first) << "plot-file value \"" << text << "\"";
    EXPECT_EQ(answerBits(text), found->second.second) << "typed answer \"" << text << "\"";
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace lobeview::testing
