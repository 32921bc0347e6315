// The lines and numbers of the pattern formats' text, read one way for all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/pattern_source.h"

namespace lobeview {

// A line longer than this is refused: no format writes one, and a hostile file then costs no more than its size.
inline constexpr std::size_t kImportLongestLine = std::size_t(1) << 16;

// The lines of a text: they end at LF, CR LF or a lone CR; the text ends at a NUL or Ctrl-Z byte (a file that ends
// with CR LF and NUL ends there); a UTF-8 byte-order mark at the start is dropped. Each line is trimmed of blanks
// and tabs at both ends.
class ImportLines {
 public:
  explicit ImportLines(std::string_view text);
  // The next line, or nothing at the end; number() is then its number, counted from 1.
  std::optional<std::string_view> next();
  std::size_t number() const { return number_; }
  bool tooLong() const { return tooLong_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
  bool tooLong_ = false;
};

namespace import_text_detail {

// The first CR or LF from p on, or last: eight bytes at a time while eight remain (a byte equal to the one sought
// is a zero byte of their exclusive or, and the lowest zero byte of a word is the lowest one the word's borrow
// marks; a line is some ten bytes, so a search by the library would be a call for little more than one word).
inline const char* lineEnd(const char* p, const char* last) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  while (last - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t lf = word ^ (kOnes * '\n'), cr = word ^ (kOnes * '\r');
    const std::uint64_t marks = ((lf - kOnes) & ~lf & kHighs) | ((cr - kOnes) & ~cr & kHighs);
    if (marks != 0) return p + (__builtin_ctzll(marks) >> 3);
    p += 8;
  }
#endif
  while (p != last && *p != '\r' && *p != '\n') ++p;
  return p;
}

}  // namespace import_text_detail

// Defined here: every reader calls it for every line, and the call costs as much as the search of a short line.
inline std::optional<std::string_view> ImportLines::next() {
  if (at_ >= text_.size()) return std::nullopt;
  const char* const start = text_.data() + at_;
  const char* const last = text_.data() + text_.size();
  const char* end = import_text_detail::lineEnd(start, last);
  const char* after = end;
  if (after != last && *after == '\r') ++after;
  if (after != last && *after == '\n') ++after;  // LF, or the LF of CR LF: a CR then LF is one line end
  at_ = std::size_t(after - text_.data());
  ++number_;
  if (std::size_t(end - start) > kImportLongestLine) tooLong_ = true;
  const char* from = start;
  while (from != end && (*from == ' ' || *from == '\t')) ++from;
  while (end != from && (end[-1] == ' ' || end[-1] == '\t')) --end;
  return std::string_view(from, std::size_t(end - from));
}

// The finite number that is the whole of text; a decimal comma in place of the point where decimalComma.
std::optional<double> importNumber(std::string_view text, bool decimalComma = false);
std::optional<float> importGain(std::string_view text, bool decimalComma = false);

// The wanted fields of a row (bit i of wanted: field i, fields as splitFields(line, {separator}) makes them; fields
// 0..31), each a plain decimal, read in the one pass that finds them: values[i] is what importGain(field, decimalComma)
// reads where bit i of singles is set (exact in a double), importNumber's reading otherwise. False, with values not
// all set, where a wanted field is missing or anything but a plain decimal: the caller then reads the row the general
// way, which gives the same values wherever this gives any. values has room for the highest wanted field.
bool plainRow(std::string_view line, char separator, bool decimalComma, unsigned wanted, unsigned singles,
              double* values);

// The fields of a line split at any of the separators (runs of blanks count as one).
std::vector<std::string_view> splitFields(std::string_view line, std::string_view separators);
// The same into fields, whose memory is kept: a reader splits every line of a file with one.
void splitFields(std::string_view line, std::string_view separators, std::vector<std::string_view>& fields);

// The fields of one line after another, split into the same memory: split's result holds until the next split.
class ImportFields {
 public:
  const std::vector<std::string_view>& split(std::string_view line, std::string_view separators) {
    splitFields(line, separators, fields_);
    return fields_;
  }

 private:
  std::vector<std::string_view> fields_;
};

// True when text starts with an ASCII letter (a keyword or a heading, never a number).
inline bool isLetter(std::string_view text) {
  return !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// Upper-case ASCII copy.
std::string upperCase(std::string_view text);

// A failed reading at a line.
ImportOutcome importFailure(std::size_t line, std::string reason);

// Builds a cut from samples in any order: angles brought into 0..360 (360 is 0), sorted, the gains of a repeated
// angle averaged; repeated says how many angles were given more than once.
ImportedCut cutOfSamples(std::vector<std::pair<double, float>> samples, std::size_t* repeated = nullptr);

}  // namespace lobeview
