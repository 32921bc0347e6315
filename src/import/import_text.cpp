// The line and number rules shared by the pattern readers.
#include "import/import_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/portability.h"

namespace lobeview {

ImportLines::ImportLines(std::string_view text) {
  // The text ends at the first NUL or Ctrl-Z: one Windows program closes its tables with CR LF and a NUL.
  // A plain loop: find_first_of calls memchr on its set for every byte.
  // Two searches of one byte each, which the library makes with whole words at a time.
  text_ = text.substr(0, std::min(text.find('\0'), text.find('\x1a')));
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
}

namespace {

// A plain decimal ("-12.5", "0,25" with a decimal comma) at the start of [p, end): a sign, digits and one point,
// whose digits make a whole number the type holds exactly (below 2^24 for a float, 2^53 for a double) over a power
// of ten it holds exactly: one division then rounds the value correctly, as the library's conversion does, at a
// fraction of its cost. It ends before the first byte that is neither a digit nor the (first) point; nullptr where
// none starts there or its digits are too many (the library then converts the text, to the same value).
template <typename Real>
[[gnu::always_inline]] inline const char* scanPlainReal(const char* p, const char* end, bool decimalComma,
                                                        Real& value) {
  constexpr bool kSingle = std::is_same_v<Real, float>;
  constexpr std::uint64_t kWholeBelow = kSingle ? 10'000'000u : 1'000'000'000'000'000u;  // 7 or 15 digits
  constexpr std::ptrdiff_t kMostDecimals = kSingle ? 10 : 22;
  constexpr std::ptrdiff_t kMostDigits = 19;  // a whole number of 19 digits fits 64 bits: more are left to the library
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const auto digit = [](char c) { return unsigned(c) - unsigned('0') <= 9u; };
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  // The digits before and after the point make one whole number; leading zeros add nothing to it.
  std::uint64_t whole = 0;
  const char* const first = p;
  while (p != end && digit(*p)) whole = whole * 10 + std::uint64_t(*p++ - '0');
  std::ptrdiff_t digits = p - first, decimals = 0;
  if (p != end && (*p == '.' || (decimalComma && *p == ','))) {
    const char* const fraction = ++p;
    while (p != end && digit(*p)) whole = whole * 10 + std::uint64_t(*p++ - '0');
    decimals = p - fraction;
    digits += decimals;
  }
  if (digits == 0 || digits > kMostDigits || whole >= kWholeBelow || decimals > kMostDecimals) return nullptr;
  const Real magnitude = Real(whole) / Real(kPowers[decimals]);
  value = negative ? -magnitude : magnitude;
  return p;
}

// The whole of text as a plain decimal (above); false for any other text, which the library converts.
template <typename Real>
bool plainReal(std::string_view text, bool decimalComma, Real& value) {
  const char* end = text.data() + text.size();
  const char* stop = scanPlainReal(text.data(), end, decimalComma, value);
  return stop != nullptr && stop == end;
}

template <typename Real>
std::optional<Real> parseReal(std::string_view text, bool decimalComma) {
  if (Real value{}; plainReal(text, decimalComma, value)) return value;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 64) return std::nullopt;
  char copy[64];
  int points = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = decimalComma && text[i] == ',' ? '.' : text[i];
    // What no number holds (a separator, a second point, a sign but at the start or after the exponent's "e") is
    // told here: the library's conversion of a row of fields costs many times this look.
    if (c == ' ' || c == '\t' || c == ',' || c == ';' || (c == '.' && ++points > 1) ||
        ((c == '-' || c == '+') && i > 0 && text[i - 1] != 'e' && text[i - 1] != 'E'))
      return std::nullopt;
    copy[i] = c;
  }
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

bool plainRow(std::string_view line, char separator, bool decimalComma, unsigned wanted, unsigned singles,
              double* values) {
  const char* p = line.data();
  const char* const end = p + line.size();
  const bool blanks = separator == ' ';
  decimalComma = decimalComma && separator != ',';  // a comma that parts fields is never in one
  // The blanks about a field that a separator other than the blank leaves (a tab parts fields then, never pads one).
  const auto padding = [separator](char c) { return c == ' ' || (c == '\t' && separator != '\t'); };
  for (std::size_t i = 0; wanted != 0; ++i, wanted >>= 1, singles >>= 1) {
    if (blanks) {
      while (p != end && (*p == ' ' || *p == '\t')) ++p;
      if (p == end) return false;  // fewer fields
    } else {
      while (p != end && padding(*p)) ++p;
    }
    const char* stop = p;
    if ((wanted & 1) == 0) {
      while (stop != end && (blanks ? *stop != ' ' && *stop != '\t' : *stop != separator)) ++stop;
    } else if ((singles & 1) != 0) {
      float single = 0.0f;
      stop = scanPlainReal(p, end, decimalComma, single);
      values[i] = double(single);
    } else {
      stop = scanPlainReal(p, end, decimalComma, values[i]);
    }
    if (stop == nullptr) return false;
    p = stop;
    if (blanks) {
      if (p != end && *p != ' ' && *p != '\t') return false;  // the field goes on: not a plain number
      continue;
    }
    while (p != end && padding(*p)) ++p;
    if (p == end) {
      if ((wanted >> 1) != 0) return false;  // fewer fields
    } else if (*p++ != separator) {
      return false;
    }
  }
  return true;
}

std::vector<std::string_view> splitFields(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> fields;
  splitFields(line, separators, fields);
  return fields;
}

namespace {

// The words of a line: runs of anything but blanks and tabs.
void splitWords(std::string_view line, std::vector<std::string_view>& words) {
  const std::size_t n = line.size();
  std::size_t k = 0;
  while (k < n) {
    while (k < n && (line[k] == ' ' || line[k] == '\t')) ++k;
    const std::size_t from = k;
    while (k < n && line[k] != ' ' && line[k] != '\t') ++k;
    if (k > from) words.push_back(line.substr(from, k - from));
  }
}

}  // namespace

void splitFields(std::string_view line, std::string_view separators, std::vector<std::string_view>& fields) {
  fields.clear();
  // The separators other than the blank part fields (empty ones too); a blank parts at runs of blanks and tabs.
  const bool blanks = separators.find(' ') != std::string_view::npos;
  // The separators are one or two bytes: compared in place (a search of them would be a call for every byte).
  const auto parts = [separators](char c) {
    for (const char s : separators)
      if (s == c && s != ' ') return true;
    return false;
  };
  if (blanks && separators.find_first_not_of(' ') == std::string_view::npos) {
    splitWords(line, fields);  // blanks alone: one pass
    return;
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && !parts(line[i])) continue;
    std::string_view piece = line.substr(start, i - start);
    start = i + 1;
    if (!blanks) {
      while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
      while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
      fields.push_back(piece);
      continue;
    }
    const std::size_t before = fields.size();
    splitWords(piece, fields);
    if (fields.size() == before && i < line.size()) fields.push_back(std::string_view());
  }
}

std::string upperCase(std::string_view text) {
  std::string result(text);
  // Without a branch, so that the compiler does many bytes at a time: the recogniser upper-cases 4 KB of each file.
  for (char& c : result) c = char(c - (static_cast<unsigned char>(c - 'a') < 26 ? 'a' - 'A' : 0));
  return result;
}

ImportOutcome importFailure(std::size_t line, std::string reason) {
  ImportOutcome outcome;
  outcome.errorLine = line;
  outcome.error = std::move(reason);
  return outcome;
}

namespace {

constexpr std::size_t kNotRising = std::size_t(-1);

// Where samples that rise (strictly where strict) from one of them on, round to it, start: the one after their only
// fall (0 when they never fall); kNotRising for any other order.
std::size_t risingFrom(const std::vector<std::pair<double, float>>& samples, bool strict) {
  std::size_t first = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const double a = samples[i - 1].first, b = samples[i].first;
    if (strict ? a < b : a <= b) continue;
    if (first != 0) return kNotRising;
    first = i;
  }
  if (first != 0 && !(samples.back().first < samples.front().first)) return kNotRising;
  return first;
}

}  // namespace

ImportedCut cutOfSamples(std::vector<std::pair<double, float>> samples, std::size_t* repeated) {
  for (auto& [angle, gain] : samples) {
    if (angle >= 0.0 && angle < 360.0) continue;  // most are, or in the turn before: fmod is dear
    if (!(angle < 0.0 && angle > -360.0)) angle = std::fmod(angle, 360.0);
    if (angle < 0.0) angle += 360.0;
    if (angle >= 360.0) angle = 0.0;
  }
  // Most files give their angles in order, often from some angle on round the circle, or the other way round: the
  // order is then made by turning the samples round, not by a sort (which gives the same order).
  std::size_t first = risingFrom(samples, false);
  if (first == kNotRising) {
    // Strictly falling ones are turned end to end (they hold no equal angles whose order that would change).
    std::reverse(samples.begin(), samples.end());
    first = risingFrom(samples, true);
    if (first == kNotRising) {
      std::reverse(samples.begin(), samples.end());
      std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      first = 0;
    }
  }
  std::rotate(samples.begin(), samples.begin() + std::ptrdiff_t(first), samples.end());
  ImportedCut cut;
  cut.angleDeg.resize(samples.size());
  cut.gainDb.resize(samples.size());
  std::size_t repeats = 0, kept = 0;
  for (std::size_t i = 0; i < samples.size(); ++kept) {
    std::size_t j = i;
    double sum = 0.0;
    while (j < samples.size() && samples[j].first == samples[i].first) sum += double(samples[j++].second);
    if (j - i > 1) ++repeats;
    cut.angleDeg[kept] = samples[i].first;
    cut.gainDb[kept] = float(sum / double(j - i));
    i = j;
  }
  cut.angleDeg.resize(kept);
  cut.gainDb.resize(kept);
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
