// Reading plot files and the plot listing: lines and values by the old text-file rules.
//
// A line runs up to a carriage return; the CR and one LF directly after it end the line. A line feed anywhere else is
// an ordinary character. A text that holds no CR at all (before its Ctrl-Z) is one written on this platform, with
// lines that end in a line feed alone: it is read as if each LF were a CR LF pair. The text ends at its last byte or at
// a Ctrl-Z (code 26). A value skips blanks, takes its text up to a comma, blank or CR, skips blanks after it and
// consumes one comma or one line end (CR LF, or a CR alone). The text converts as sign, digits with an optional point
// and an exponent after E or D (tabs and line feeds inside are skipped); a text that is no number gives 0; a number too
// large for a single is a read failure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lobeview {

// Reading past the end of the text, or a number out of single-precision range; or, from the loader, a file that could
// not be read at all. position is the text's byte where reading failed.
struct PlotFileError {
  enum class Kind { endOfText, outOfRange, file } kind = Kind::endOfText;
  std::size_t position = 0;
  std::string detail;  // the value's text (outOfRange), the reason (file)
  // Filled in by parsePlotFile: the line of the failure (from 1) and what was expected there, in words.
  std::size_t line = 0;
  std::string cause;
};

class TextReader {
 public:
  // The reader keeps a view: the text must outlive it.
  explicit TextReader(std::string_view text);
  bool atEnd() const;
  std::string readLine();            // throws PlotFileError at the end
  void readLine(std::string& line);  // the same into line, whose memory is kept for the next one
  float readValue();                 // throws PlotFileError at the end or on overflow
  // Reads up to count of the next values into values, as readValue would, as long as each is a plain decimal of
  // at most 7 digits (the values plot files are made of); returns how many it read. The value it stopped at, and
  // the end of the text, are readValue's.
  std::size_t readPlainValues(float* values, std::size_t count);

  // The line (from 1) that holds the byte at position: one more than the line ends before it.
  std::size_t lineAt(std::size_t position) const;

 private:
  const char* skipSeparator(const char* p, const char* end) const;

  std::string_view text_;
  std::size_t pos_ = 0;
  char lineEnd_;  // CR, or LF for a text without any CR
};

// Converts one value's text (already cut at its separator) as the value rules say. Throws PlotFileError on overflow.
float convertValueText(std::string_view text);
// The same conversion by the general road alone (every value's digits in a canonical decimal text, converted by the
// C++ library), which the fast path for plain decimals is held against.
float convertValueTextExactly(std::string_view text);

}  // namespace lobeview
