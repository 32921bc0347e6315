// Number pictures: printFormatted writes literal text with "&" string fields and "###.##" number fields filled in.
//
// A number is rounded from the exact value of the single, not from a double near it: the float is expanded to its
// complete decimal digits (every float is a finite binary fraction, so 160 fractional digits hold it exactly) and
// that digit string is rounded, a half going away from zero. So 999.995f, stored as 999.99499..., keeps 999.99,
// and 999.996f, stored as 999.99597..., becomes 1000.00.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/portability.h"
#include "display/display_surface.h"

namespace lobeview {

namespace {

// The magnitude of a finite value as its exact decimal digits: integer digits (no leading zeros, "" for zero) and
// fractional digits.
struct ExactDecimal {
  std::string integer;
  std::string fraction;
};

ExactDecimal exactDecimal(float value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%.160f", std::fabs(double(value)));
  const std::string text = buffer;
  const std::size_t point = text.find('.');
  ExactDecimal d;
  d.integer = text.substr(0, point);
  d.fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  const std::size_t nonZero = d.integer.find_first_not_of('0');
  d.integer = nonZero == std::string::npos ? std::string() : d.integer.substr(nonZero);
  return d;
}

// The magnitude of a finite value with its integer digits and only its first `fractionDigits` fractional digits,
// cut off, not rounded: all that rounding to fractionDigits - 1 decimals looks at. The float is m * 2^e exactly
// (m below 2^24), so the digits come from integer arithmetic: m * 2^e for the integer part when e >= 0, else
// floor(m * 10^fractionDigits / 2^-e) split into its integer and fractional part. Exact for every finite float
// and fractionDigits up to 19 (m * 10^19 stays below 2^88); nothing is formatted through the C library, which
// spends some 18,000 instructions on a value printed with 160 decimals.
constexpr int kMostCutDigits = 19;
ExactDecimal cutDecimal(float value, int fractionDigits) {
  const auto bits = bitCast<std::uint32_t>(value);
  const std::uint32_t exponentField = (bits >> 23) & 0xFFu;
  const std::uint32_t mantissa = bits & 0x7FFFFFu;
  const unsigned __int128 m = exponentField == 0 ? mantissa : (mantissa | 0x800000u);
  const int e = exponentField == 0 ? -149 : static_cast<int>(exponentField) - 150;
  unsigned __int128 scale = 1;
  for (int i = 0; i < fractionDigits; ++i) scale *= 10;
  unsigned __int128 integer = 0, fraction = 0;
  if (e >= 0) {
    integer = m << e;  // below 2^24 * 2^104 = 2^128
  } else {
    // Below 2^88, so a shift of 88 or more leaves nothing.
    const unsigned __int128 scaled = -e >= 88 ? 0 : (m * scale) >> -e;
    integer = scaled / scale;
    fraction = scaled % scale;
  }
  ExactDecimal d;
  for (; integer != 0; integer /= 10) d.integer.insert(d.integer.begin(), static_cast<char>('0' + int(integer % 10)));
  d.fraction.assign(static_cast<std::size_t>(fractionDigits), '0');
  for (int i = fractionDigits; i-- > 0; fraction /= 10)
    d.fraction[std::size_t(i)] = static_cast<char>('0' + int(fraction % 10));
  return d;
}

// Adds one to a digit string; "999" becomes "1000".
void increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Rounds to `decimals` fractional digits, a half away from zero: any dropped first digit of 5 or more means the
// dropped part is at least a half.
ExactDecimal roundDecimal(ExactDecimal d, int decimals) {
  const std::size_t keep = static_cast<std::size_t>(decimals);
  const bool up = d.fraction.size() > keep && d.fraction[keep] >= '5';
  d.fraction.resize(keep, '0');
  if (up) {
    std::string all = d.integer + d.fraction;
    increment(all);
    d.integer = all.substr(0, all.size() - keep);
    d.fraction = all.substr(all.size() - keep);
  }
  return d;
}

// The exponent form written after "%" when a number overflows its field by more than 4 positions: "-" for a
// negative value, one digit, ".", six digits, "E", the exponent's sign and at least two digits (1E10 gives
// 1.000000E+10), seven significant digits rounded half away from zero.
std::string exponentForm(float value) {
  const ExactDecimal d = exactDecimal(value);
  const std::string all = d.integer + d.fraction;
  std::string result = value < 0.0f ? "-" : "";
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return result + "0.000000E+00";
  // The value is d1.d2d3... x 10^exponent, d1 its first significant digit.
  int exponent = static_cast<int>(d.integer.size()) - 1 - static_cast<int>(first);
  std::string digits = all.substr(first);
  digits.resize(std::max<std::size_t>(digits.size(), 8), '0');
  std::string mantissa = digits.substr(0, 7);
  if (digits[7] >= '5') {
    increment(mantissa);
    if (mantissa.size() > 7) {  // 9.9999995 became 10.00000
      mantissa.pop_back();
      ++exponent;
    }
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return result + mantissa.substr(0, 1) + "." + mantissa.substr(1) + tail;
}

struct NumberField {
  int integerPositions = 0;
  int decimals = -1;  // -1: no point
};

}  // namespace

std::string formatNumberField(float value, int integerPositions, int decimals) {
  if (!std::isfinite(value)) return std::string("%") + (std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF");
  const int keep = std::max(decimals, 0);
  // Rounding looks only at the first dropped digit.
  const ExactDecimal d = roundDecimal(keep < kMostCutDigits ? cutDecimal(value, keep + 1) : exactDecimal(value), keep);
  const bool negative = value < 0.0f;
  const int need = (negative ? 1 : 0) + static_cast<int>(d.integer.size());
  std::string decimalsText;
  if (decimals >= 0) decimalsText = "." + d.fraction;

  if (need <= integerPositions) {
    std::string integerText = d.integer;
    // Below 1 in magnitude the integer part is a single "0", when a position is left for it.
    if (integerText.empty() && need < integerPositions) integerText = "0";
    const int used = (negative ? 1 : 0) + static_cast<int>(integerText.size());
    return std::string(static_cast<std::size_t>(integerPositions - used), ' ') + (negative ? "-" : "") + integerText +
           decimalsText;
  }
  // Overflow: "%" and the number in full, pushing the rest of the line to the right.
  if (need - integerPositions > 4) return std::string("%").append(exponentForm(value));
  return std::string("%") + (negative ? "-" : "") + (d.integer.empty() ? "0" : d.integer) + decimalsText;
}

void DisplaySurface::printFormatted(std::string_view picture, std::span<const FormatItem> items, bool lineEndAfter) {
  printPicture(formatPicture(picture, items), lineEndAfter);
}

std::string formatPicture(std::string_view picture, std::span<const FormatItem> items) {
  std::string out;
  std::size_t next = 0;
  bool itemsLeft = true;
  while (itemsLeft) {
    bool sawField = false;
    std::size_t p = 0;
    while (p < picture.size()) {
      const char c = picture[p];
      const bool pointField = c == '.' && p + 1 < picture.size() && picture[p + 1] == '#';
      if (c != '&' && c != '#' && !pointField) {
        out += c;
        ++p;
        continue;
      }
      // A field: it takes the next item, and the output stops at the first field left without one.
      if (next >= items.size()) {
        itemsLeft = false;
        break;
      }
      sawField = true;
      const FormatItem& item = items[next++];
      if (c == '&') {
        ++p;
        if (const auto* s = std::get_if<std::string_view>(&item))
          out += *s;
        else
          out += formatNumberField(std::get<float>(item), 1, -1);
        continue;
      }
      NumberField field;
      while (p < picture.size() && picture[p] == '#') {
        ++field.integerPositions;
        ++p;
      }
      if (p + 1 < picture.size() && picture[p] == '.' && picture[p + 1] == '#') {
        ++p;
        field.decimals = 0;
        while (p < picture.size() && picture[p] == '#') {
          ++field.decimals;
          ++p;
        }
      }
      if (const auto* number = std::get_if<float>(&item))
        out += formatNumberField(*number, field.integerPositions, field.decimals);
      else
        out += std::get<std::string_view>(item);
    }
    // More items than fields start the picture over; a picture without fields is written once.
    if (p >= picture.size() && (!sawField || next >= items.size())) itemsLeft = false;
  }

  return out;
}

// Written as printText writes its characters, without the fit test: up to column 80, then on after a line end.
void DisplaySurface::printPicture(std::string_view out, bool lineEndAfter) {
  TextCursor& at = grid_.cursor();
  for (std::size_t i = 0; i < out.size();) {
    if (at.column > kTextColumns) grid_.lineEnd();
    const std::size_t run = std::min<std::size_t>(out.size() - i, kTextColumns - at.column + 1);
    grid_.writeCells(out.substr(i, run));
    at.column += static_cast<int>(run);
    i += run;
  }
  if (lineEndAfter) grid_.lineEnd();
}

}  // namespace lobeview
