// Recognising nec2c's input and output by content, never by name: a user's files are called what the user likes.
#include "import/nec_recognition.h"

#include <algorithm>
#include <array>
#include <string>

namespace lobeview {

namespace {

constexpr std::string_view kBanner = "NUMERICAL ELECTROMAGNETICS CODE";
constexpr std::string_view kNormalEnd = "RUN TIME";  // nec2c's "TOTAL RUN TIME: ...", NEC-2's "RUN TIME = ..."
constexpr int kDeckLinesLooked = 20;

// The data cards of NEC-2 (geometry, program control and comment cards).
constexpr std::array<std::string_view, 34> kCards = {
    "CM", "CE", "GA", "GE", "GF", "GH", "GM", "GR", "GS", "GW", "GX", "SP", "SM", "SC", "CP", "EK", "EN",
    "EX", "FR", "GD", "GN", "KH", "LD", "NE", "NH", "NT", "NX", "PQ", "PT", "RP", "TL", "WG", "XQ", "PL"};

std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool isCard(std::string_view line) {
  if (line.size() < 2) return false;
  std::string upper{char(line[0] & ~0x20), char(line[1] & ~0x20)};
  if (std::find(kCards.begin(), kCards.end(), std::string_view(upper)) == kCards.end()) return false;
  // The mnemonic stands alone: a blank, a comma, a tab, a digit or the end of the line follows it.
  return line.size() == 2 || line[2] == ' ' || line[2] == '\t' || line[2] == ',' || line[2] == '\r' ||
         (line[2] >= '0' && line[2] <= '9');
}

}  // namespace

bool isNecOutput(std::string_view text) {
  return text.substr(0, kNecBannerLookBytes).find(kBanner) != std::string_view::npos;
}

bool isNecInputDeck(std::string_view text) {
  if (isNecOutput(text)) return false;
  int cards = 0;
  std::size_t start = 0;
  for (int n = 0; n < kDeckLinesLooked && start < text.size(); ++n) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (trim(line).empty()) continue;
    if (!isCard(line)) return false;
    ++cards;
  }
  return cards > 0;
}

bool isForeignInput(std::string_view head) { return isNecOutput(head) || isNecInputDeck(head); }

std::string necDeckAdvice(const std::string& deckName) {
  const std::string output = necOutputNameFor(deckName);
  return "a NEC input deck: run nec2c -i " + deckName + " -o " + output + " and open " + output;
}

std::optional<std::string> necStopLine(std::string_view text) {
  if (!isNecOutput(text)) return std::nullopt;
  const std::string_view rest = trim(text);
  const std::size_t lineStart = rest.rfind('\n') == std::string_view::npos ? 0 : rest.rfind('\n') + 1;
  const std::string_view last = trim(rest.substr(lineStart));
  if (last.find(kNormalEnd) != std::string_view::npos) return std::nullopt;
  return std::string(last);
}

std::string necOutputNameFor(std::string_view deckName) {
  const std::size_t slash = deckName.rfind('/');
  const std::size_t dot = deckName.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
  return std::string(hasExtension ? deckName.substr(0, dot) : deckName) + ".out";
}

}  // namespace lobeview
