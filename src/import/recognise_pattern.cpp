// Which pattern format a file holds, told by its first bytes alone: each format's own marks (a keyword, a heading,
// a column header), and for the two formats that have none, the shape of their lines: one number a line (Radio
// Mobile) or rows of two numbers or more under an optional header (a measurement).
#include <cmath>

#include "import/import_text.h"
#include "import/pattern_source.h"

namespace lobeview {

const char* patternFormatName(PatternFormat format) {
  switch (format) {
    case PatternFormat::planet:
      return "MSI/Planet";
    case PatternFormat::radioMobile:
      return "Radio Mobile";
    case PatternFormat::nsma:
      return "NSMA";
    case PatternFormat::ffTab:
      return "NEC far-field table";
    case PatternFormat::mininecCsv:
      return "MININEC table";
    case PatternFormat::measurement:
      return "Measurement";
  }
  return "";
}

namespace {

bool isNumber(std::string_view text, bool decimalComma) { return importNumber(text, decimalComma).has_value(); }

}  // namespace

std::optional<PatternFormat> recognisePattern(std::string_view head) {
  head = head.substr(0, kImportHeadBytes);
  const std::string upper = upperCase(head);
  // nec2c's and NEC-2's own listings belong to the NEC reader.
  if (upper.find("NUMERICAL ELECTROMAGNETICS CODE") != std::string::npos) return std::nullopt;
  if (upper.find("REVNUM:") != std::string::npos || upper.find("NUPOIN:") != std::string::npos ||
      upper.find("PATCUT:") != std::string::npos)
    return PatternFormat::nsma;
  if (upper.find("FREQUENCY =") != std::string::npos &&
      (upper.find("AZIMUTH PATTERN") != std::string::npos || upper.find("ELEVATION PATTERN") != std::string::npos))
    return PatternFormat::ffTab;

  // The line-shaped marks: only whole lines count (the head may end inside one).
  const std::size_t lastEnd = head.find_last_of("\r\n");
  const bool complete = head.size() < kImportHeadBytes;
  ImportLines lines(complete ? head : head.substr(0, lastEnd == std::string_view::npos ? 0 : lastEnd + 1));
  std::size_t singles = 0, rows = 0, others = 0, headers = 0;
  bool elevationHeader = false;  // a measurement's second header, of its elevation sweep
  bool firstLine = true;
  ImportFields fields;
  std::string word;
  while (const auto line = lines.next()) {
    if (line->empty()) continue;
    // The keywords are words: a line of numbers is looked at as numbers only.
    word.clear();
    if (isLetter(*line)) {
      const std::vector<std::string_view>& words = fields.split(*line, " ");
      word = upperCase(words.front());
      if (word.rfind("ZENITH", 0) == 0 && upperCase(*line).find("AZIMUTH") != std::string::npos)
        return PatternFormat::mininecCsv;
      if ((word == "HORIZONTAL" || word == "VERTICAL") && words.size() == 2 && isNumber(words[1], false))
        return PatternFormat::planet;
    }
    if (word == "NAME" && firstLine) {
      // An MSI file whose patterns lie beyond the head still opens with its keywords.
      if (upper.find("\nGAIN") != std::string::npos || upper.find("\nFREQUENCY") != std::string::npos)
        return PatternFormat::planet;
    }
    firstLine = false;
    if (line->front() == '#') continue;
    if (isNumber(*line, true)) {
      ++singles;
      continue;
    }
    std::string_view separator = line->find(';') != std::string_view::npos    ? ";"
                                 : line->find('\t') != std::string_view::npos ? "\t"
                                 : line->find(',') != std::string_view::npos  ? ","
                                                                              : " ";
    // A row of plain decimals is told in one pass; any other line by its fields.
    double row[2];
    if (plainRow(*line, separator.front(), separator == ";", 0b11, 0, row)) {
      ++rows;
      continue;
    }
    const std::vector<std::string_view>& f = fields.split(*line, separator);
    if (f.size() >= 2 && isNumber(f[0], separator == ";") && isNumber(f[1], separator == ";")) {
      ++rows;
    } else if (rows == 0 && singles == 0 && headers == 0) {
      ++headers;
    } else if (rows > 0 && singles == 0 && !elevationHeader && upperCase(*line).find("ELEV") != std::string::npos) {
      elevationHeader = true;
    } else {
      ++others;
    }
  }
  if (others > 0) return std::nullopt;
  if (singles > 0 && rows == 0 && headers == 0) return PatternFormat::radioMobile;
  if (rows >= 3 && singles == 0) return PatternFormat::measurement;
  return std::nullopt;
}

ImportOutcome readPattern(PatternFormat format, std::string_view bytes) {
  switch (format) {
    case PatternFormat::planet:
      return readPlanet(bytes);
    case PatternFormat::radioMobile:
      return readRadioMobile(bytes);
    case PatternFormat::nsma:
      return readNsma(bytes);
    case PatternFormat::ffTab:
      return readFfTab(bytes);
    case PatternFormat::mininecCsv:
      return readMininecCsv(bytes);
    case PatternFormat::measurement:
      return readMeasurement(bytes);
  }
  return importFailure(0, "unknown format");
}

}  // namespace lobeview
