/*
 * Rewrites the printed output of a nec2c run, for tests, into the layouts of two other NEC-2
 * programs. Each conversion is a single pass over the lines, from the input text to a new string.
 * One edits lines in place and needs two flags to follow a pattern table; the other moves through
 * a set of states, in which a line is either rewritten on the spot or handed on to general
 * replacements. Both know a table by the heading before it, so the lines have to come in the order
 * nec2c prints them.
 */
#include "import/nec_variant_writers.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace lobeview::testing {

namespace {

// Blank lines come out as empty strings, which the conversions need to see a table end; a newline
// at the end of the text adds no further line.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    result.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) result.push_back(line.substr(start, i - start));
  }
  return result;
}

// The empty test is needed because strtod on empty text leaves end at the start, which is then
// also the end of the text.
bool isNumber(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size();
}

// A row of a radiation-pattern table: eleven fields or more, the first five numbers.
bool isPatternRow(const std::vector<std::string>& f) {
  if (f.size() < 11) return false;
  for (std::size_t i = 0; i < 5; ++i)
    if (!isNumber(f[i])) return false;
  return true;
}

std::string trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// nec2c's heading "------ NAME ------": the name; empty for any other line.
std::string headingName(const std::string& line) {
  const std::string t = trimmed(line);
  // The length test comes first so that size() - 3 cannot wrap. A line of dashes alone passes here
  // and is turned down below, where no other character is found.
  if (t.size() < 8 || t.rfind("---", 0) != 0 || t.substr(t.size() - 3) != "---") return {};
  const std::size_t first = t.find_first_not_of('-'), last = t.find_last_not_of('-');
  if (first == std::string::npos) return {};
  return trimmed(t.substr(first, last - first + 1));
}

}  // namespace

// Writes a number as Fortran's F format does: right-aligned, without the zero before the point,
// and as asterisks when it is too wide. At width 7 with 2 decimals, 0.5 gives four blanks and
// ".50", while 12345.67, eight characters, gives seven asterisks. The zero goes before the width
// is tested, so -0.25 fits a width of 4.
std::string fortranFixed(double value, int width, int decimals) {
  std::string text = printed(("%." + std::to_string(decimals) + "f").c_str(), value);
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  if (int(text.size()) > width) return std::string(std::size_t(width), '*');
  return std::string(std::size_t(width) - text.size(), ' ') + text;
}

std::string asNec2dOutput(std::string_view nec2cOutput) {
  std::string out;
  bool table = false;  // after a radiation-pattern heading, up to the blank line that ends its rows
  bool rows = false;
  for (std::string line : lines(nec2cOutput)) {
    const std::vector<std::string> f = fields(line);
    if (line.find("NUMERICAL ELECTROMAGNETICS CODE (nec2c)") != std::string::npos) {
      // Both texts are eight characters long, the blank after "(nec2c)" included, so the right
      // edge of the box stays in its column.
      line.replace(line.find("(nec2c) "), 8, "(NEC-2D)");
    } else if (line.find("Translated to 'C'") != std::string::npos) {
      line = line.substr(0, line.find('|') + 1) + std::string(42, ' ') + "|";
    } else if (line.find("RADIATION PATTERNS") != std::string::npos) {
      // With rows cleared, the heading and blank lines before the first row do not end the table;
      // once a row has been seen, the first line that is not one does.
      table = true;
      rows = false;
    } else if (table && isPatternRow(f)) {
      // Theta from the zenith becomes the elevation above the horizon, in the same columns.
      const std::size_t end = line.find(f[0]) + f[0].size();
      const std::string elevation = printed("%.2f", 90.0 - std::strtod(f[0].c_str(), nullptr));
      // The new text ends where theta ended, so the later columns do not move: 30.00 becomes 60.00
      // and 100.00 becomes -10.00. The test against end keeps the count of blanks from wrapping.
      line = std::string(end > elevation.size() ? end - elevation.size() : 0, ' ') + elevation + line.substr(end);
      rows = true;
    } else if (table && rows) {
      table = false;
    }
    out += line + "\r\n";
  }
  return out;
}

// In the switch, continue means the line is dealt with, and break sends it on to the replacements
// below. A line that ends a table goes the second way, so a heading right after the last row is
// still recognised.
std::string asFortranNec2Output(std::string_view nec2cOutput) {
  std::string out;
  enum class In { banner, normal, inputHeading, inputRows, patternHeading, patternRows } in = In::banner;
  int headingLines = 0;
  const std::string margin(30, ' ');
  for (const std::string& line : lines(nec2cOutput)) {
    const std::string t = trimmed(line);
    const std::vector<std::string> f = fields(line);
    switch (in) {
      case In::banner:
        // nec2c's banner box becomes NEC-2's three lines, the first on a new page (carriage control '1').
        if (t.rfind("____", 0) == 0 || t.rfind("|", 0) == 0) {
          if (t.find("NUMERICAL ELECTROMAGNETICS CODE") != std::string::npos)
            out += "1\n" + margin + "***********************************\n" + margin +
                   "  NUMERICAL ELECTROMAGNETICS CODE\n" + margin + "***********************************\n";
          continue;
        }
        if (!t.empty()) in = In::normal;
        break;
      case In::inputHeading:
        out += line + "\n";
        if (++headingLines == 2) in = In::inputRows;
        continue;
      case In::inputRows:
        if (f.size() >= 11 && isNumber(f[0])) {
          // 2X,I4,I5,1P,9E11.4: a negative number runs into the one before.
          std::string row = printed("  %4.0f", std::strtod(f[0].c_str(), nullptr)) +
                            printed("%5.0f", std::strtod(f[1].c_str(), nullptr));
          // -1.2345E+00 fills the 11 characters, while 1.2345E+00 leaves one blank before it.
          for (std::size_t i = 2; i < 11; ++i) row += printed("%11.4E", std::strtod(f[i].c_str(), nullptr));
          out += row + "\n";
          continue;
        }
        in = In::normal;
        break;
      case In::patternHeading:
        if (t.empty()) {
          out += "\n";
          continue;
        }
        // The three heading lines in NEC-2's words.
        if (++headingLines == 1)
          out +=
              " - - ANGLES - -          - POWER GAINS -        - - - POLARIZATION - - -   - - - E(THETA) - - -    "
              "- - - E(PHI) - - -\n";
        else if (headingLines == 2)
          out +=
              "  THETA     PHI       VERT.   HOR.    TOTAL      AXIAL      TILT   SENSE    MAGNITUDE    PHASE      "
              "MAGNITUDE    PHASE\n";
        else
          out +=
              " DEGREES  DEGREES      DB      DB      DB        RATIO     DEG.              VOLTS/M   DEGREES      "
              "VOLTS/M    DEGREES\n";
        // Heading lines are replaced by count, whatever they say; blank ones do not count, and the
        // rows start after the third.
        if (headingLines == 3) in = In::patternRows;
        continue;
      case In::patternRows:
        if (isPatternRow(f)) {
          // 1X,F7.2,F9.2,3X,3F8.2,F11.5,F9.2,2X,A6,2(1P,E15.5,0P,F9.2)
          auto number = [&](std::size_t i) { return std::strtod(f[i].c_str(), nullptr); };
          const bool sensed = f.size() >= 12;  // nec2c leaves the sense out where the field is an exact null
          std::string sense = sensed ? f[7] : std::string();
          sense.resize(6, ' ');
          std::string row = " " + fortranFixed(number(0), 7, 2) + fortranFixed(number(1), 9, 2) + "   " +
                            fortranFixed(number(2), 8, 2) + fortranFixed(number(3), 8, 2) +
                            fortranFixed(number(4), 8, 2) + fortranFixed(number(5), 11, 5) +
                            fortranFixed(number(6), 9, 2) + "  " + sense;
          // Two pairs of magnitude and phase are left: fields 8 to 11 in a row with a sense, 7 to
          // 10 in one without.
          for (std::size_t i = sensed ? 8 : 7; i + 1 < f.size(); i += 2)
            row += printed("%15.5E", number(i)) + fortranFixed(number(i + 1), 9, 2);
          out += row + "\n";
          continue;
        }
        in = In::normal;
        break;
      case In::normal:
        break;
    }
    if (const std::string name = headingName(line); !name.empty()) {
      out += margin + "- - - " + name + " - - -\n";
      // NEC-2 leaves a blank line under the comments' and the environment's headings.
      if (name == "COMMENTS" || name == "ANTENNA ENVIRONMENT") out += "\n";
      // Both heading states count their lines from here, so a second table in the same output
      // needs the count at 0 again.
      headingLines = 0;
      if (name == "ANTENNA INPUT PARAMETERS") in = In::inputHeading;
      if (name == "RADIATION PATTERNS") in = In::patternHeading;
      continue;
    }
    // The words NEC-2 prints where nec2c prints its own.
    if (const std::size_t at = line.find("FREQUENCY : "); at != std::string::npos) {
      // The colon stands apart from the word here, so the value is field 2; in "WAVELENGTH: " it
      // is joined to the word and the value is field 1.
      out += line.substr(0, at) + "FREQUENCY= " + f[2] + " MHZ\n";
    } else if (const std::size_t at = line.find("WAVELENGTH: "); at != std::string::npos) {
      out += line.substr(0, at) + "WAVELENGTH= " + f[1] + " METERS\n";
    } else if (t == "FINITE GROUND - SOMMERFELD SOLUTION") {
      out += margin + "FINITE GROUND.  SOMMERFELD SOLUTION\n";
    } else if (t.rfind("RELATIVE DIELECTRIC CONST:", 0) == 0) {
      // No newline is written: the conductivity text starts with a comma and completes this line,
      // so it has to come next.
      out += margin + "RELATIVE DIELECTRIC CONST.=" + printed("%7.3f", std::strtod(f[3].c_str(), nullptr));
    } else if (t.rfind("CONDUCTIVITY:", 0) == 0) {
      out += ", CONDUCTIVITY=" + printed("%10.3E", std::strtod(f[1].c_str(), nullptr)) + " MHOS/METER\n";
    } else if (t.rfind("TOTAL RUN TIME", 0) == 0) {
      out += "\n RUN TIME =     0.010\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

}  // namespace lobeview::testing
