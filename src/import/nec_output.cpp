// nec2c output to plot file.
//
// nec2c writes a listing, not a data file: headings, echoed data cards and tables, one after the other. The reader
// keeps what a plot file needs: the first comment card (the title), and for each solution its frequency, its
// environment (free space or a ground) and the total gain of every direction its radiation-pattern tables hold.
// The tables themselves have a fixed layout: theta, phi, two polarisation gains, the total gain, then axial ratio,
// tilt, the polarisation sense (blank where the field is an exact null, so such rows have one field fewer) and the
// field components. Only the first five fields are read, so the blank sense does not matter. The antenna input
// parameters before the tables give the feed point's impedance (the first source's row).
//
// The reader takes the output a line at a time and looks at each line once, so its time is linear in the
// output's size. It keeps one line, the sets it is asked to keep and the distinct frequencies; a section's lines are
// shared by the sets that follow it rather than copied into each, so a sweep of hundreds of frequencies is
// converted holding one set. A set or a frequency list beyond a size nec2c never prints is refused, a line beyond
// one is cut (kNecMostDirections and its neighbours), so no input takes memory out of proportion to the tables kept.
//
// Directions are kept in a canonical form (canonicalDirection), so that a table that names a direction one way and
// a cut that asks for it another way meet.
#include "import/nec_output.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>

#include "base/portability.h"
#include "import/nec_fields.h"
#include "plotfile/antenna_plot.h"

namespace lobeview {

namespace {

constexpr long kFullTurn = 36000;
constexpr long kHalfTurn = 18000;

std::uint64_t directionKey(NecDirection d) {
  return (std::uint64_t(std::uint32_t(d.thetaCenti)) << 32) | std::uint32_t(d.phiCenti);
}

std::string_view trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// A field Fortran could not print in its width: asterisks.
bool unprintable(std::string_view field) {
  return !field.empty() && field.find_first_not_of('*') == std::string_view::npos;
}

// A field of a row, read in the one pass that finds it: where it lies and, when it is a plain decimal as nec2c
// prints its numbers ("-12.34", "+5", ".25": a sign, digits, at most one point, at least one digit, at most 19
// digits and 22 decimals), its digits as a whole number and how many follow the point. A field that is not plain
// (E format, a word, a long number) is read by necNumber.
struct RowField {  // no initialisers: nextField sets every member, and five of them are made for every row
  std::string_view text;
  bool plain;
  bool negative;
  int decimals;
  std::uint64_t whole;
};
constexpr int kPlainMostDigits = 19;    // no whole number of them overflows 64 bits
constexpr int kPlainMostDecimals = 22;  // a power of ten a double holds exactly
constexpr std::uint64_t kExactInDouble = std::uint64_t(1) << 53;
constexpr std::uint64_t kExactInSingle = std::uint64_t(1) << 24;
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The blanks of line from i on, eight bytes at a time where the line has them (the columns of nec2c's tables are
// mostly blanks).
std::size_t skipBlanks(std::string_view line, std::size_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    while (i + 8 <= line.size()) {
      std::uint64_t word;
      std::memcpy(&word, line.data() + i, 8);
      const std::uint64_t tabs = word ^ (kOnes * '\t');
      if (((tabs - kOnes) & ~tabs & kHighs) != 0) break;  // a tab among them: byte by byte
      const std::uint64_t other = word ^ (kOnes * ' ');   // zero where a byte is a blank
      if (other != 0) return i + std::size_t(std::countr_zero(other) / 8);
      i += 8;
    }
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i;
}

// The next field of line from i on (blanks and tabs separate fields); false where the line has no more.
bool nextField(std::string_view line, std::size_t& i, RowField& field) {
  const std::size_t n = line.size();
  i = skipBlanks(line, i);
  if (i == n) return false;
  const std::size_t start = i;
  field.negative = false;
  if (line[i] == '-' || line[i] == '+') field.negative = line[i++] == '-';
  const std::size_t first = i;
  std::uint64_t whole = 0;
  std::size_t point = std::string_view::npos;
  bool plain = true;
  for (; i < n; ++i) {
    const char c = line[i];
    if (const unsigned digit = unsigned(c) - unsigned('0'); digit <= 9) {
      whole = whole * 10 + digit;
    } else if (c == '.') {
      plain = plain && point == std::string_view::npos;
      point = i;
    } else if (c == ' ' || c == '\t') {
      break;
    } else {
      plain = false;
    }
  }
  const std::size_t digits = i - first - (point == std::string_view::npos ? 0 : 1);
  const std::size_t decimals = point == std::string_view::npos ? 0 : i - point - 1;
  field.text = line.substr(start, i - start);
  field.plain = plain && digits > 0 && digits <= kPlainMostDigits && decimals <= kPlainMostDecimals;
  field.whole = whole;
  field.decimals = int(decimals);
  return true;
}

// An angle of a row in hundredths of a degree, as std::lround(value * 100.0) of necNumber's double gives it;
// inRange false where it lies beyond 10^6 degrees, and false where the field is no number. With at most two
// decimals the hundredths are the digits themselves: the double's error is far below half a hundredth there.
bool angleCenti(const RowField& field, long& centi, bool& inRange) {
  if (field.plain && field.decimals <= 2 && field.whole <= 100'000'000) {
    const std::uint64_t hundredths = field.whole * (field.decimals == 0 ? 100 : field.decimals == 1 ? 10 : 1);
    inRange = hundredths <= 100'000'000;
    centi = field.negative ? -long(hundredths) : long(hundredths);
    return true;
  }
  const std::optional<double> value = necNumber<double>(field.text);
  if (!value) return false;
  inRange = std::fabs(*value) <= 1e6;
  centi = inRange ? std::lround(*value * 100.0) : 0;
  return true;
}

// Whether a field is a number necNumber reads (as a double): a plain decimal of at most 19 digits and 22 decimals
// is (from 10^-22 to below 10^19).
bool isNumber(const RowField& field) { return field.plain || necNumber<double>(field.text).has_value(); }

// A gain read both ways, each correctly rounded: one division of two numbers the type holds exactly rounds the
// quotient once, as the library's conversion does. False where necNumber reads no single.
bool gainOf(const RowField& field, float& dbi, double& wide) {
  if (!field.plain) {
    const std::optional<float> single = necNumber<float>(field.text);
    if (!single) return false;
    dbi = *single;
    wide = *necNumber<double>(field.text);  // a double holds every single
    return true;
  }
  if (field.whole < kExactInDouble) {
    wide = double(field.whole) / kPowersOfTen[field.decimals];
    if (field.negative) wide = -wide;
  } else {
    wide = *necNumber<double>(field.text);
  }
  if (field.whole < kExactInSingle && field.decimals <= 10) {
    dbi = float(field.whole) / float(kPowersOfTen[field.decimals]);
    if (field.negative) dbi = -dbi;
  } else {
    dbi = *necNumber<float>(field.text);  // below 10^19: within a single's range
  }
  return true;
}

// One row of a radiation-pattern table: its direction and its total gain as printed (theta counted up from the
// horizon when thetaIsElevation). fields: how many of the first five the row has.
enum class RowRead { row, notRow, unprintable };
struct PatternRow {
  NecDirection direction;
  std::string_view total;
  float dbi = 0.0f;
  double dbiWide = 0.0;
};
RowRead readPatternRow(std::string_view line, bool thetaIsElevation, PatternRow& row, std::size_t& fields) {
  // The first five fields, each read as it is found: this runs for every row of every table.
  RowField f[5];
  std::size_t i = 0;
  fields = 0;
  while (fields < 5 && nextField(line, i, f[fields])) ++fields;
  if (fields < 5) return RowRead::notRow;
  long thetaCenti = 0, phiCenti = 0;
  bool thetaInRange = true, phiInRange = true;
  if (!angleCenti(f[0], thetaCenti, thetaInRange) || !angleCenti(f[1], phiCenti, phiInRange) || !isNumber(f[2]) ||
      !isNumber(f[3]) || !gainOf(f[4], row.dbi, row.dbiWide)) {
    for (const RowField& field : f)
      if (unprintable(field.text)) return RowRead::unprintable;
    return RowRead::notRow;
  }
  if (!thetaInRange || !phiInRange) return RowRead::notRow;
  row.direction = canonicalDirection(thetaIsElevation ? 9000 - thetaCenti : thetaCenti, phiCenti);
  row.total = f[4].text;
  return RowRead::row;
}

// The fields of a row of Fortran's E format, which runs a negative number into the one before it
// ("7.2010E+01-3.6174E-01"): a sign after a digit or a point starts a field of its own.
std::vector<std::string_view> numberFields(std::string_view line) {
  std::vector<std::string_view> result;
  for (std::string_view field : necFields(line)) {
    std::size_t start = 0;
    for (std::size_t i = 1; i < field.size(); ++i) {
      const char before = field[i - 1];
      if ((field[i] == '-' || field[i] == '+') && ((before >= '0' && before <= '9') || before == '.')) {
        result.push_back(field.substr(start, i - start));
        start = i;
      }
    }
    result.push_back(field.substr(start));
  }
  return result;
}

// The frequency of a heading line, nec2c's "FREQUENCY : 1.4150E+01 MHz" or NEC-2's "FREQUENCY= 1.4150E+01 MHZ";
// nothing for any other line. found tells a heading whose number cannot be read from no heading.
std::optional<double> headingFrequency(std::string_view text, bool& found) {
  found = false;
  const std::size_t at = text.find("FREQUENCY");
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + std::string_view("FREQUENCY").size();
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size() || (text[i] != ':' && text[i] != '=')) return std::nullopt;
  found = true;
  const std::vector<std::string_view> f = necFields(text.substr(i + 1));
  return f.empty() ? std::nullopt : necNumber<double>(f.front());
}

bool isFrequencyHeading(std::string_view text) {
  bool found = false;
  headingFrequency(text, found);
  return found;
}

// A heading that names the comments, "---- COMMENTS ----" or "- - - - COMMENTS - - - -".
bool isCommentsHeading(std::string_view text) {
  const std::size_t at = text.find("COMMENTS");
  if (at == std::string_view::npos) return false;
  const std::string_view before = text.substr(0, at), after = text.substr(at + std::string_view("COMMENTS").size());
  const auto dashes = [](std::string_view part) {
    return part.find('-') != std::string_view::npos && part.find_first_not_of("- \r\t") == std::string_view::npos;
  };
  return dashes(before) && dashes(after);
}

// One row of the antenna input parameters: tag, segment, voltage, current, impedance (real, imaginary), admittance
// and power. False for anything else (the end of the table).
bool readInputRow(std::string_view line, NecImpedance& impedance) {
  const std::vector<std::string_view> f = numberFields(line);
  if (f.size() < 8 || !necNumber<double>(f[0]) || !necNumber<double>(f[1])) return false;
  for (std::size_t i = 2; i < 8; ++i)
    if (!necNumber<double>(f[i])) return false;
  impedance.resistanceOhms = *necNumber<double>(f[6]);
  impedance.reactanceOhms = *necNumber<double>(f[7]);
  return true;
}

}  // namespace

const char* necDialectName(NecDialect dialect) {
  switch (dialect) {
    case NecDialect::nec2c:
      return "nec2c output";
    case NecDialect::nec2d:
      return "NEC-2D output";
    case NecDialect::fortran:
      return "NEC-2 output";
  }
  return "";
}

NecDirection canonicalDirection(long thetaCenti, long phiCenti) {
  long theta = ((thetaCenti % kFullTurn) + kFullTurn) % kFullTurn;
  long phi = phiCenti;
  if (theta > kHalfTurn) {
    // Past the pole: the same direction as the theta on the near side, seen from the opposite azimuth.
    theta = kFullTurn - theta;
    phi += kHalfTurn;
  }
  phi = ((phi % kFullTurn) + kFullTurn) % kFullTurn;
  if (theta == 0 || theta == kHalfTurn) phi = 0;  // a pole has no azimuth
  return {static_cast<int>(theta), static_cast<int>(phi)};
}

NecGainTable::Iterator NecGainTable::lowerBound(NecDirection direction) const {
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), direction,
                                   [](const Row& row, const NecDirection& d) { return row.direction < d; });
  return {this, std::size_t(at - rows_.begin())};
}

std::optional<NecGain> NecGainTable::find(NecDirection direction) const {
  const Iterator at = lowerBound(direction);
  if (at == end() || rows_[at.at_].direction != direction) return std::nullopt;
  return gainAt(at.at_);
}

std::optional<NecGain> NecGainTable::find(NecDirection direction, std::size_t& hint) const {
  if (hint < rows_.size() && rows_[hint].direction == direction) return gainAt(hint++);
  const Iterator at = lowerBound(direction);
  if (at == end() || rows_[at.at_].direction != direction) return std::nullopt;
  hint = at.at_ + 1;
  return gainAt(at.at_);
}

std::string_view NecGainTable::at(NecDirection direction) const {
  const std::optional<NecGain> gain = find(direction);
  if (!gain) throw std::out_of_range("NecGainTable::at: a direction the table does not hold");
  return gain->text;
}

bool NecGainTable::operator==(const NecGainTable& other) const {
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i) {
    const NecGain a = gainAt(i), b = other.gainAt(i);
    if (a.direction != b.direction || a.text != b.text) return false;
  }
  return true;
}

void NecGainTable::add(NecDirection direction, std::string_view text, float dbi, double dbiWide) {
  rows_.push_back({direction, dbiWide, texts_.size(), dbi, std::uint32_t(text.size())});
  texts_.append(text);
}

void NecGainTable::close() {
  const auto before = [](const Row& a, const Row& b) { return a.direction < b.direction; };
  // nec2c's tables run theta fastest: an azimuth table is in order already, an elevation table in two runs.
  if (!std::is_sorted(rows_.begin(), rows_.end(), before)) std::stable_sort(rows_.begin(), rows_.end(), before);
  rows_.erase(
      std::unique(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.direction == b.direction; }),
      rows_.end());
}

NecOutputParser::NecOutputParser(NecKeepSet keep, bool keepLastSet)
    : keep_(std::move(keep)),
      keepLastSet_(keepLastSet),
      environment_(std::make_shared<const std::vector<std::string>>()) {}

void NecOutputParser::feed(std::string_view bytes) {
  while (!bytes.empty() && output_.error.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      partial_.append(piece.substr(0, kNecLongestLine - std::min(kNecLongestLine, partial_.size())));
      break;
    }
    if (partial_.empty()) {
      line(piece.substr(0, kNecLongestLine));
      // A run of empty lines means nothing where blank lines are passed over: skip it at once.
      if (piece.empty() && !commentNext_ && (state_ == State::normal || state_ == State::patternHeading)) {
        const std::size_t next = bytes.find_first_not_of('\n', end + 1);
        lineNumber_ += (next == std::string_view::npos ? bytes.size() : next) - (end + 1);
        bytes.remove_prefix(next == std::string_view::npos ? bytes.size() : next);
        continue;
      }
    } else {
      partial_.append(piece.substr(0, kNecLongestLine - std::min(kNecLongestLine, partial_.size())));
      line(partial_);
      keepLastLine();
      partial_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
  keepLastLine();
}

// Kept as a view until the text it lies in goes (keepLastLine): a copy of every line would cost more than reading it.
void NecOutputParser::noteLastLine(std::string_view text) {
  for (std::size_t i = skipBlanks(text, 0); i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
      lastLine_ = text;
      return;
    }
  }
}

void NecOutputParser::keepLastLine() {
  if (lastLine_.data() == nullptr) return;
  output_.lastLine.assign(trim(lastLine_));
  lastLine_ = {};
}

void NecOutputParser::closeSet() {
  if (current_ == nullptr) return;
  current_->totalGain.close();
  directionsAtLimit_.clear();
  if (closed_ && !(lastSet_ && current_ == &*lastSet_)) closed_(output_, *current_);
}

NecOutput NecOutputParser::finish() {
  if (!partial_.empty() && output_.error.empty()) {
    line(partial_, true);
    keepLastLine();
  }
  partial_.clear();
  if (output_.error.empty()) closeSet();
  if (lastSet_ && output_.error.empty()) output_.sets.push_back(std::move(*lastSet_));
  lastSet_.reset();
  current_ = nullptr;
  return std::move(output_);
}

void NecOutputParser::refuse(std::string why, std::size_t atLine) {
  directionsAtLimit_.clear();
  output_.error = std::move(why);
  output_.errorLine = atLine;
  output_.sets.clear();
  output_.sets.shrink_to_fit();
  lastSet_.reset();
  current_ = nullptr;
}

void NecOutputParser::line(std::string_view text, bool last) {
  ++lineNumber_;
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (state_ != State::patternRows) noteLastLine(text);  // a row is known not to be blank once it is read
  if (!bannerSeen_ && text.find("NUMERICAL ELECTROMAGNETICS CODE") != std::string_view::npos) {
    bannerSeen_ = true;
    output_.dialect = text.find("(nec2c)") != std::string_view::npos  ? NecDialect::nec2c
                      : text.find("NEC-2D") != std::string_view::npos ? NecDialect::nec2d
                                                                      : NecDialect::fortran;
  }
  // NEC-2 leaves a blank line between its comments heading and the first comment.
  if (commentNext_ && !(output_.dialect == NecDialect::fortran && trim(text).empty())) {
    commentNext_ = false;
    output_.firstComment = std::string(trim(text));
  }
  switch (state_) {
    case State::normal:
      break;
    case State::environment:
      // The section ends at a blank line (NEC-2 leaves one after its heading), or where another heading starts
      // without one.
      if (trim(text).empty()) {
        if (!(output_.dialect == NecDialect::fortran && environmentLines_->empty())) state_ = State::normal;
        return;
      }
      if (text.find("ANTENNA ENVIRONMENT") == std::string_view::npos &&
          text.find("ANTENNA INPUT PARAMETERS") == std::string_view::npos &&
          text.find("RADIATION PATTERNS") == std::string_view::npos && !isFrequencyHeading(text)) {
        if (environmentLines_->size() < kNecMostEnvironmentLines) environmentLines_->emplace_back(trim(text));
        return;
      }
      state_ = State::normal;
      break;
    case State::inputHeading:
      // Two lines of column names, then a row per source.
      if (++inputHeadingLines_ == 2) state_ = State::inputRows;
      return;
    case State::inputRows: {
      NecImpedance row;
      if (readInputRow(text, row)) {
        if (impedance_)
          ++impedance_->sources;
        else
          impedance_ = row;
        return;
      }
      state_ = State::normal;
      break;
    }
    case State::patternHeading:
      // The headings: angles and gains, the column names, the units. Other tables (surface-wave fields) have no
      // gains and are passed over.
      if (trim(text).empty()) return;
      if (text.find("GAINS") != std::string_view::npos) {
        state_ = State::patternColumns;
        return;
      }
      state_ = State::normal;
      break;
    case State::patternColumns:
      if (text.find("TOTAL") != std::string_view::npos) {
        state_ = State::patternUnits;
        return;
      }
      state_ = State::normal;
      break;
    case State::patternUnits:
      state_ = State::patternRows;
      return;
    case State::patternRows:
      patternRow(text, last);
      if (state_ == State::patternRows) return;
      break;
  }
  normalLine(text);
}

void NecOutputParser::normalLine(std::string_view text) {
  // Every heading looked for below has an N: most lines (the currents, the echoed cards) have none.
  if (text.find('N') == std::string_view::npos) return;
  bool frequencyHeading = false;
  const std::optional<double> frequency = headingFrequency(text, frequencyHeading);
  if (!commentSeen_ && isCommentsHeading(text)) {
    commentSeen_ = true;
    commentNext_ = true;
  } else if (frequencyHeading) {
    frequency_ = frequency;
    impedance_.reset();
    setOpen_ = false;
  } else if (text.find("ANTENNA ENVIRONMENT") != std::string_view::npos) {
    // A new section: the sets opened so far keep the lines of theirs.
    environmentLines_ = std::make_shared<std::vector<std::string>>();
    environment_ = environmentLines_;
    state_ = State::environment;
    setOpen_ = false;
  } else if (text.find("ANTENNA INPUT PARAMETERS") != std::string_view::npos) {
    setOpen_ = false;
    impedance_.reset();
    inputHeadingLines_ = 0;
    state_ = State::inputHeading;
  } else if (text.find("RADIATION PATTERNS") != std::string_view::npos) {
    state_ = State::patternHeading;
  }
}

void NecOutputParser::patternRow(std::string_view text, bool last) {
  PatternRow row;
  std::size_t fields = 0;
  const RowRead read = readPatternRow(text, output_.dialect == NecDialect::nec2d, row, fields);
  if (read == RowRead::row)
    lastLine_ = text;
  else
    noteLastLine(text);
  if (read == RowRead::unprintable) {
    refuse(std::string(necDialectName(output_.dialect)) +
               ": a value too wide for its column (asterisks) in a radiation-pattern row",
           lineNumber_);
    return;
  }
  // A row is eleven fields or more; an output that stops within one was cut short (a copy, a run killed).
  if (last && fields > 0 && necNumber<double>(necFields(text).front()) && necFields(text).size() < 11) {
    refuse(std::string(necDialectName(output_.dialect)) + ": the output ends inside a radiation-pattern row",
           lineNumber_);
    return;
  }
  if (read != RowRead::row) {
    state_ = State::normal;
    return;
  }
  if (!setOpen_) {
    closeSet();
    setOpen_ = true;
    ++output_.setsSeen;
    if (frequency_ && frequencySeen_.insert(*frequency_).second) {
      if (output_.frequencies.size() == kNecMostFrequencies) {
        refuse("more than " + std::to_string(kNecMostFrequencies) + " frequencies");
        return;
      }
      output_.frequencies.push_back(*frequency_);
    }
    NecPatternSet set{frequency_, environment_, {}, impedance_};
    const NecKeep keep = keep_ ? keep_(set) : NecKeep::yes;
    current_ = nullptr;
    if (keep == NecKeep::no) {
      // Kept only while it may be the last: the next set that opens takes its place.
      if (keepLastSet_) current_ = &lastSet_.emplace(std::move(set));
    } else {
      lastSet_.reset();
      if (keep == NecKeep::replacing && !output_.sets.empty()) output_.sets.pop_back();
      current_ = &output_.sets.emplace_back(std::move(set));
    }
  }
  if (current_ == nullptr) return;
  NecGainTable& gains = current_->totalGain;
  if (gains.size() == kNecMostDirections && directionsAtLimit_.empty()) {
    gains.close();
    for (const NecGain& gain : gains) directionsAtLimit_.insert(directionKey(gain.direction));
  }
  if (!directionsAtLimit_.empty()) {
    const std::uint64_t key = directionKey(row.direction);
    if (directionsAtLimit_.count(key) != 0) return;  // the first of repeated directions stands
    if (directionsAtLimit_.size() == kNecMostDirections) {
      refuse("a radiation pattern of more than " + std::to_string(kNecMostDirections) + " directions");
      return;
    }
    directionsAtLimit_.insert(key);
  }
  // Fortran leaves out the zero before the point (".25", "-.50"); the plot file gets nec2c's "0.25".
  const std::string_view total = row.total;
  if (total.front() == '.' || (total.size() > 1 && total[0] == '-' && total[1] == '.')) {
    std::string withZero(total);
    withZero.insert(total.front() == '.' ? 0 : 1, "0");
    gains.add(row.direction, withZero, row.dbi, row.dbiWide);
  } else {
    gains.add(row.direction, total, row.dbi, row.dbiWide);
  }
}

NecOutput outputOfFrequencysFirstSet(const NecOutput& soFar, NecPatternSet set) {
  NecOutput one;
  one.firstComment = soFar.firstComment;
  one.setsSeen = 1;
  one.frequencies = {*set.frequencyMHz};
  one.sets.push_back(std::move(set));
  return one;
}

NecOutput parseNecOutput(std::string_view text) {
  NecOutputParser parser;
  parser.feed(text);
  return parser.finish();
}

std::string plotHeaderText(std::string_view text) {
  std::string header(text);
  for (char& c : header)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  const std::size_t first = header.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return header.substr(first, header.find_last_not_of(' ') - first + 1);
}

}  // namespace lobeview
