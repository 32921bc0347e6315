// Lines and values of a plot file or a plot listing, by the old text-file rules.
//
// The text is cut at its first Ctrl-Z once, so that every later test for the end is a comparison with its size.
// Every read advances by at least one byte and looks at each byte a bounded number of times, so reading a whole
// file stays linear in its size whatever it holds (binary bytes, NULs, one enormous line).
#include "plotfile/text_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include "base/portability.h"

namespace lobeview {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kTab = 9;
constexpr char kEndOfText = 26;  // Ctrl-Z: nothing after it is read

// A single's nearest neighbours of a decimal number are told apart by its first 113 significant digits at most
// (the exact halfway points between singles have no more), so 200 digits and one sticky digit standing for all the
// nonzero digits after them round exactly as the whole number would.
constexpr std::size_t kKeptDigits = 200;
// Exponents beyond these bounds are decided without converting: 0.1e40 is above the largest single, 0.99e-46 is
// below half the smallest subnormal. The saturation keeps the exponent arithmetic far from int64 overflow.
constexpr std::int64_t kOverflowExponent = 40;
constexpr std::int64_t kUnderflowExponent = -46;
constexpr std::int64_t kExponentSaturation = 1'000'000'000'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that are exact singles (5^7 is far below 2^24).
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
constexpr int kPlainDigits = 7;  // 9,999,999 is below 2^24: every whole number of 7 digits is an exact single

// The values plot files are made of: a sign and at most 7 digits with or without a point ("-12.34"). Their digits
// make a whole number and their decimals a power of ten that are both exact singles, so one single-precision
// division, which IEEE arithmetic rounds correctly, gives the correctly rounded value.
//
// Reads such a value from p on, up to the first character that is neither a digit nor the value's point; returns
// where it stopped, or nullptr when what it read is no plain value (no digit, more than 7). The digits before and
// after the point are taken by two loops; the count is checked at the end (whole may have wrapped around by then,
// but only for a text that is refused).
[[gnu::always_inline]] inline const char* readPlainValue(const char* p, const char* const end, float& value) {
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint32_t whole = 0;
  const char* const first = p;
  for (; p != end && isDigit(*p); ++p) whole = whole * 10 + unsigned(*p - '0');
  std::ptrdiff_t digits = p - first;
  int decimals = 0;
  if (p != end && *p == '.') {
    const char* const point = p++;
    for (; p != end && isDigit(*p); ++p) whole = whole * 10 + unsigned(*p - '0');
    decimals = int(std::min<std::ptrdiff_t>(p - point - 1, kPlainDigits + 1));
    digits += p - point - 1;
  }
  // At most 7 digits in all, leading zeros included (longer texts take the general road): whole stays below 10^7.
  if (digits == 0 || digits > kPlainDigits) return nullptr;
  if (whole == 0) {
    value = 0.0f;  // no negative zero
    return p;
  }
  const float magnitude = static_cast<float>(whole) / kExactPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return p;
}

// A whole text that is a plain value; anything else (an exponent, a tab, more digits) is left to the general road.
bool convertPlainValue(std::string_view text, float& value) {
  const char* const end = text.data() + text.size();
  return readPlainValue(text.data(), end, value) == end;
}

}  // namespace

TextReader::TextReader(std::string_view text)
    : text_(text.substr(0, text.find(kEndOfText))),
      lineEnd_(text_.find(kCarriageReturn) == std::string_view::npos ? kLineFeed : kCarriageReturn) {}

std::size_t TextReader::lineAt(std::size_t position) const {
  const std::string_view before = text_.substr(0, std::min(position, text_.size()));
  return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), lineEnd_));
}

bool TextReader::atEnd() const { return pos_ >= text_.size(); }

std::string TextReader::readLine() {
  std::string line;
  readLine(line);
  return line;
}

void TextReader::readLine(std::string& line) {
  if (atEnd()) throw PlotFileError{PlotFileError::Kind::endOfText, pos_, {}, 0, {}};
  const std::size_t cr = text_.find(lineEnd_, pos_);
  if (cr == std::string_view::npos) {
    // The last line of a text without a final line end.
    line.assign(text_.substr(pos_));
    pos_ = text_.size();
    return;
  }
  line.assign(text_.substr(pos_, cr - pos_));
  pos_ = cr + 1;
  if (lineEnd_ == kCarriageReturn && pos_ < text_.size() && text_[pos_] == kLineFeed) ++pos_;
}

// The separator after a value: blanks, then one comma or one line end. A CR without its LF still ends the value's
// line.
const char* TextReader::skipSeparator(const char* p, const char* const end) const {
  while (p != end && *p == ' ') ++p;
  if (p != end) {
    if (*p == ',') {
      ++p;
    } else if (*p == lineEnd_) {
      ++p;
      if (lineEnd_ == kCarriageReturn && p != end && *p == kLineFeed) ++p;
    }
  }
  return p;
}

float TextReader::readValue() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  if (atEnd()) throw PlotFileError{PlotFileError::Kind::endOfText, pos_, {}, 0, {}};  // the value itself is missing
  const std::size_t start = pos_;
  // A plain value that its separator ends (nearly every value of a plot file) is read and converted in one pass.
  float plain = 0.0f;
  const char* const end = text_.data() + text_.size();
  const char* stop = readPlainValue(text_.data() + start, end, plain);
  const bool isPlain = stop != nullptr && (stop == end || *stop == ',' || *stop == ' ' || *stop == lineEnd_);
  if (isPlain) {
    pos_ = std::size_t(stop - text_.data());
  } else {
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ' ' && text_[pos_] != lineEnd_) ++pos_;
  }
  const std::string_view valueText = text_.substr(start, pos_ - start);
  pos_ = std::size_t(skipSeparator(text_.data() + pos_, end) - text_.data());
  if (isPlain) return plain;
  try {
    return convertValueText(valueText);
  } catch (PlotFileError& error) {
    error.position = start;
    error.detail = std::string(valueText);
    throw;
  }
}

std::size_t TextReader::readPlainValues(float* values, std::size_t count) {
  const char* p = text_.data() + pos_;
  const char* const end = text_.data() + text_.size();
  std::size_t read = 0;
  for (; read < count; ++read) {
    // Most values of a plot file are a sign, one or two digits and two decimals on a line of their own
    // ("-12.34" CR LF): that shape is told by its bytes, and its hundredths are a whole number below 10^4.
    if (lineEnd_ == kCarriageReturn && end - p >= 8) {
      const char* q = p + (*p == '-');
      const bool oneDigit = isDigit(q[0]) && q[1] == '.';
      const char* const point = oneDigit ? q + 1 : q + 2;
      if ((oneDigit || (isDigit(q[0]) && isDigit(q[1]) && q[2] == '.')) && isDigit(point[1]) && isDigit(point[2]) &&
          point[3] == kCarriageReturn && point[4] == kLineFeed) {
        const unsigned whole = (oneDigit ? 0u : unsigned(q[0] - '0') * 1000u) + unsigned(point[-1] - '0') * 100u +
                               unsigned(point[1] - '0') * 10u + unsigned(point[2] - '0');
        const float magnitude = static_cast<float>(whole) / 100.0f;
        values[read] = whole == 0 ? 0.0f : *p == '-' ? -magnitude : magnitude;  // no negative zero
        p = point + 5;
        continue;
      }
    }
    while (p != end && *p == ' ') ++p;
    float value = 0.0f;
    const char* const stop = readPlainValue(p, end, value);
    if (stop == nullptr || (stop != end && *stop != ',' && *stop != ' ' && *stop != lineEnd_)) break;
    values[read] = value;
    p = skipSeparator(stop, end);
  }
  pos_ = std::size_t(p - text_.data());
  return read;
}

// The number is taken by its grammar first (sign, digits with one optional point, an exponent after E or D with its
// own sign; tabs and line feeds anywhere are passed over), so "nan", "inf", "0x1p3" or a trailing type mark such as
// "#" or "!" never reach the converter: they end the number or give 0. The digits are then put into a short
// canonical form and converted straight to a single, correctly rounded, never through a double.
float convertValueText(std::string_view text) {
  float value = 0.0f;
  if (convertPlainValue(text, value)) return value;
  return convertValueTextExactly(text);
}

float convertValueTextExactly(std::string_view text) {
  std::size_t p = 0;
  auto skipIgnored = [&] {
    while (p < text.size() && (text[p] == kTab || text[p] == kLineFeed)) ++p;
  };
  auto peek = [&]() -> char {
    skipIgnored();
    return p < text.size() ? text[p] : '\0';
  };

  bool negative = false;
  if (peek() == '+' || peek() == '-') negative = text[p++] == '-';

  std::string digits;              // significant digits, from the first nonzero one, at most kKeptDigits of them
  bool sticky = false;             // a nonzero digit was dropped after the kept ones
  bool anyDigit = false;           // the mantissa has at least one digit
  std::int64_t pointPosition = 0;  // the value is 0.digits... times 10 to this power
  auto takeDigit = [&](char d, bool beforePoint) {
    anyDigit = true;
    if (digits.empty() && d == '0') {
      if (!beforePoint) pointPosition = std::max(pointPosition - 1, -kExponentSaturation);
      return;
    }
    if (beforePoint) pointPosition = std::min(pointPosition + 1, kExponentSaturation);
    if (digits.size() < kKeptDigits)
      digits += d;
    else if (d != '0')
      sticky = true;
  };
  while (isDigit(peek())) takeDigit(text[p++], true);
  if (peek() == '.') {
    ++p;
    while (isDigit(peek())) takeDigit(text[p++], false);
  }
  if (!anyDigit) return 0.0f;  // not a number at all: "", "-", ".", "nan", "E5"

  std::int64_t exponent = 0;
  const char marker = peek();
  if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
    // D marks a double-precision exponent in old files; the value is stored as a single either way. A marker
    // without digits leaves the exponent at 0.
    ++p;
    bool negativeExponent = false;
    if (peek() == '+' || peek() == '-') negativeExponent = text[p++] == '-';
    while (isDigit(peek())) exponent = std::min(exponent * 10 + (text[p++] - '0'), kExponentSaturation);
    if (negativeExponent) exponent = -exponent;
  }
  if (digits.empty()) return 0.0f;  // all zeros, whatever the exponent

  const std::int64_t leadExponent = pointPosition + exponent;
  if (leadExponent >= kOverflowExponent)
    throw PlotFileError{PlotFileError::Kind::outOfRange, 0, std::string(text), 0, {}};
  if (leadExponent < kUnderflowExponent) return 0.0f;

  // digits (and the sticky 1) as an integer times a power of ten: no decimal point, so no locale can interfere.
  if (sticky) digits += '1';
  const std::int64_t scale = leadExponent - static_cast<std::int64_t>(digits.size());
  std::string canonical = digits + "e" + std::to_string(scale);

  float value = 0.0f;
  const char* first = canonical.data();
  const char* last = first + canonical.size();
  const auto [ptr, ec] = realFromChars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports an underflow to zero as out of range too; strtof rounds it correctly to 0 or a subnormal
    // and tells a real overflow by its infinite result.
    value = std::strtof(canonical.c_str(), nullptr);
    if (std::isinf(value)) throw PlotFileError{PlotFileError::Kind::outOfRange, 0, std::string(text), 0, {}};
  } else if (ec != std::errc() || ptr != last) {
    throw PlotFileError{PlotFileError::Kind::outOfRange,
                        0,
                        std::string(text),
                        0,
                        {}};  // cannot happen: the canonical form is always a valid number
  }
  if (value == 0.0f) return 0.0f;  // no negative zero
  return negative ? -value : value;
}

}  // namespace lobeview
