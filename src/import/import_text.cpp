// The line and number rules shared by the pattern readers.
#include "import/import_text.h"

#include <algorithm>
#include <cmath>

#include "base/portability.h"

namespace lobeview {

ImportLines::ImportLines(std::string_view text) {
  // The text ends at the first NUL or Ctrl-Z: one Windows program closes its tables with CR LF and a NUL.
  // A plain loop: find_first_of calls memchr on its set for every byte.
  std::size_t end = 0;
  while (end < text.size() && text[end] != '\0' && text[end] != '\x1a') ++end;
  text_ = text.substr(0, end);
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
}

std::optional<std::string_view> ImportLines::next() {
  if (at_ >= text_.size()) return std::nullopt;
  std::size_t end = at_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  std::string_view line = text_.substr(at_, end - at_);
  at_ = end;
  if (at_ < text_.size() && text_[at_] == '\r') ++at_;
  if (at_ < text_.size() && text_[at_] == '\n' && (at_ == end || text_[at_ - 1] == '\r')) ++at_;
  ++number_;
  if (line.size() > kImportLongestLine) tooLong_ = true;
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

namespace {

template <typename Real>
std::optional<Real> parseReal(std::string_view text, bool decimalComma) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 64) return std::nullopt;
  char copy[64];
  for (std::size_t i = 0; i < text.size(); ++i) copy[i] = decimalComma && text[i] == ',' ? '.' : text[i];
  Real value{};
  const auto [end, ec] = realFromChars(copy, copy + text.size(), value);
  if (ec != std::errc() || end != copy + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> importNumber(std::string_view text, bool decimalComma) {
  return parseReal<double>(text, decimalComma);
}

std::optional<float> importGain(std::string_view text, bool decimalComma) {
  return parseReal<float>(text, decimalComma);
}

std::vector<std::string_view> splitFields(std::string_view line, std::string_view separators) {
  // The separators other than the blank part fields (empty ones too); a blank parts at runs of blanks and tabs.
  const bool blanks = separators.find(' ') != std::string_view::npos;
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && (line[i] == ' ' || separators.find(line[i]) == std::string_view::npos)) continue;
    std::string_view piece = line.substr(start, i - start);
    start = i + 1;
    if (!blanks) {
      while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
      while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
      fields.push_back(piece);
      continue;
    }
    std::size_t k = 0;
    bool any = false;
    while (k < piece.size()) {
      while (k < piece.size() && (piece[k] == ' ' || piece[k] == '\t')) ++k;
      const std::size_t from = k;
      while (k < piece.size() && piece[k] != ' ' && piece[k] != '\t') ++k;
      if (k > from) {
        fields.push_back(piece.substr(from, k - from));
        any = true;
      }
    }
    if (!any && i < line.size()) fields.push_back(std::string_view());
  }
  return fields;
}

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return result;
}

ImportOutcome importFailure(std::size_t line, std::string reason) {
  ImportOutcome outcome;
  outcome.errorLine = line;
  outcome.error = std::move(reason);
  return outcome;
}

ImportedCut cutOfSamples(std::vector<std::pair<double, float>> samples, std::size_t* repeated) {
  for (auto& [angle, gain] : samples) {
    angle = std::fmod(angle, 360.0);
    if (angle < 0.0) angle += 360.0;
    if (angle >= 360.0) angle = 0.0;
  }
  std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ImportedCut cut;
  std::size_t repeats = 0;
  for (std::size_t i = 0; i < samples.size();) {
    std::size_t j = i;
    double sum = 0.0;
    while (j < samples.size() && samples[j].first == samples[i].first) sum += double(samples[j++].second);
    if (j - i > 1) ++repeats;
    cut.angleDeg.push_back(samples[i].first);
    cut.gainDb.push_back(float(sum / double(j - i)));
    i = j;
  }
  if (repeated) *repeated = repeats;
  return cut;
}

bool ImportedCut::fullCircle() const {
  if (angleDeg.size() < 3) return false;
  constexpr double kWidestGap = 10.0;
  for (std::size_t i = 1; i < angleDeg.size(); ++i)
    if (angleDeg[i] - angleDeg[i - 1] > kWidestGap) return false;
  return angleDeg.front() + 360.0 - angleDeg.back() <= kWidestGap;
}

}  // namespace lobeview

namespace lobeview {

std::optional<double> halfPowerWidthDeg(const ImportedCut& cut) {
  const std::size_t n = cut.gainDb.size();
  if (n < 2) return std::nullopt;
  const std::size_t peak = std::size_t(std::max_element(cut.gainDb.begin(), cut.gainDb.end()) - cut.gainDb.begin());
  const double level = double(cut.gainDb[peak]) - 3.0;
  const bool round = cut.fullCircle();
  // The angle where the gain crosses the level walking from the peak in direction (+1 or -1), unwrapped.
  auto edge = [&](long direction) -> std::optional<double> {
    double previousAngle = cut.angleDeg[peak];
    double previousGain = double(cut.gainDb[peak]);
    for (std::size_t k = 1; k < n; ++k) {
      const long raw = long(peak) + direction * long(k);
      if (!round && (raw < 0 || raw >= long(n))) return std::nullopt;
      const std::size_t i = std::size_t(((raw % long(n)) + long(n)) % long(n));
      const double turns = raw < 0 ? -360.0 : raw >= long(n) ? 360.0 : 0.0;
      const double angle = cut.angleDeg[i] + turns;
      const double gain = double(cut.gainDb[i]);
      if (gain < level) return previousAngle + (angle - previousAngle) * (previousGain - level) / (previousGain - gain);
      previousAngle = angle;
      previousGain = gain;
    }
    return std::nullopt;
  };
  const auto high = edge(1), low = edge(-1);
  if (!high || !low) return std::nullopt;
  return *high - *low;
}

}  // namespace lobeview
