// The lines and numbers of the pattern formats' text, read one way for all of them.
#pragma once

#include <cstddef>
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
