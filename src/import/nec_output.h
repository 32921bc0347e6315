// Reading the radiation-pattern tables of an nec2c output file, and turning them into the text of a plot file.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "import/pattern_record.h"
#include "plotfile/plot_file_name.h"

namespace lobeview {

// A direction of the far field in hundredths of a degree (nec2c prints its angles to two decimals), in one form
// of its many: theta 0..18000, phi 0..35999, phi 0 at theta 0 and 18000. A negative theta at phi is the same
// direction as the positive theta at phi + 180.
struct NecDirection {
  int thetaCenti = 0;
  int phiCenti = 0;
  auto operator<=>(const NecDirection&) const = default;
};
NecDirection canonicalDirection(long thetaCenti, long phiCenti);

// The tables of one solution: one frequency, one ground, one excitation. nec2c solves again (and prints the
// antenna's input parameters again) for each frequency, ground or excitation, and prints a later RP card's table
// without a new frequency heading.
// The environment lines are shared by every set of the same section (never null).
using NecEnvironment = std::shared_ptr<const std::vector<std::string>>;
// The feed point's impedance in ohms, from the first row of the ANTENNA INPUT PARAMETERS table (the first source).
struct NecImpedance {
  double resistanceOhms = 0.0;
  double reactanceOhms = 0.0;
  int sources = 1;  // the rows of the table: with more than one source the first is the one given
};
// The total gain of one direction: as printed, and read from that text as a single and as a double (each
// correctly rounded, as necNumber reads it).
struct NecGain {
  NecDirection direction;
  std::string_view text;  // lives as long as the table, unchanged
  float dbi = 0.0f;
  double dbiWide = 0.0;
};

// The directions of one set with their total gains, in the order of the directions, each once (the first of
// repeated ones). A flat table, not a tree: the reader appends a row at a time in the order of nec2c's table, and
// puts the rows in order once, as the set closes; a look-up is a binary search.
class NecGainTable {
 public:
  // For range-for: it gives each row by value (its text a view into the table).
  class Iterator {
   public:
    Iterator() = default;
    NecGain operator*() const { return table_->gainAt(at_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    friend class NecGainTable;
    Iterator(const NecGainTable* table, std::size_t at) : table_(table), at_(at) {}
    const NecGainTable* table_ = nullptr;
    std::size_t at_ = 0;
  };

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, rows_.size()}; }
  // Of a closed table (every set a reader hands out is).
  std::optional<NecGain> find(NecDirection direction) const;
  // The same, looking first at the row hint (and leaving hint after the row found): the directions of a cut mostly
  // follow one another in the table.
  std::optional<NecGain> find(NecDirection direction, std::size_t& hint) const;
  Iterator lowerBound(NecDirection direction) const;  // the first direction not before it
  std::string_view at(NecDirection direction) const;  // throws std::out_of_range for a direction not held
  bool operator==(const NecGainTable& other) const;   // the same directions with the same texts

  // The reader's: a row in the order of the table, then, once every row is in, close.
  void add(NecDirection direction, std::string_view text, float dbi, double dbiWide);
  void close();

 private:
  struct Row {
    NecDirection direction;
    double dbiWide;
    std::size_t textAt;
    float dbi;
    std::uint32_t textSize;
  };
  NecGain gainAt(std::size_t i) const {
    const Row& row = rows_[i];
    return {row.direction, std::string_view(texts_).substr(row.textAt, row.textSize), row.dbi, row.dbiWide};
  }
  std::vector<Row> rows_;
  std::string texts_;  // every row's text, one after the other
};

struct NecPatternSet {
  std::optional<double> frequencyMHz;     // from the last "FREQUENCY :" heading before the tables
  NecEnvironment environment;             // the lines of the last ANTENNA ENVIRONMENT section, trimmed
  NecGainTable totalGain;                 // dB as printed; the first of repeated directions
  std::optional<NecImpedance> impedance;  // of the solution the tables belong to, when nec2c printed it
};

// Which program wrote the listing, told by its banner: nec2c; the NEC-2D of the common Windows front-end, whose
// pattern tables give theta as the elevation above the horizon (90 is the zenith), not from the zenith; or the
// original Fortran NEC-2, whose headings are spaced dashes ("- - - RADIATION PATTERNS - - -"), whose frequency
// reads "FREQUENCY= ... MHZ" and whose numbers may lack the leading zero (".00") or run into each other.
enum class NecDialect { nec2c, nec2d, fortran };
// "nec2c output", "NEC-2D output", "NEC-2 output": the words messages name a listing by.
const char* necDialectName(NecDialect dialect);

struct NecOutput {
  NecDialect dialect = NecDialect::nec2c;  // from the first banner; nec2c's without one
  std::string firstComment;                // the first comment card's text, trimmed
  std::vector<NecPatternSet> sets;         // the sets kept (by default all of them), in the order of the output
  std::size_t setsSeen = 0;                // every set of the output, kept or not
  std::vector<double> frequencies;  // the distinct frequencies of every set, kept or not, in the order of the output
  std::string error;                // why the output was refused: a table or a list beyond a sane size, a bad row
  std::size_t errorLine = 0;        // the line (from 1) error is about; 0: the output as a whole
  std::string lastLine;             // the last line that is not blank, trimmed (where nec2c says why it stopped)
};

// The sane sizes: beyond them the output is refused (or a line cut), so that memory stays a small multiple of the
// largest table kept whatever the input holds.
constexpr std::size_t kNecMostDirections = std::size_t(1) << 20;   // of one set (a full sphere at 0.2 deg: 1.6 M)
constexpr std::size_t kNecMostFrequencies = std::size_t(1) << 20;  // distinct frequencies of one output
constexpr std::size_t kNecLongestLine = std::size_t(1) << 16;      // of a line read; longer lines are cut
constexpr std::size_t kNecMostEnvironmentLines = 32;               // kept of a section; the rest is passed over

// Whether a set's directions are kept, decided as it opens (frequency and environment known, no directions yet).
// replacing keeps it in place of the set kept last.
enum class NecKeep { no, yes, replacing };
using NecKeepSet = std::function<NecKeep(const NecPatternSet&)>;

// Reads nec2c output piece by piece, in time linear in its size, keeping the sets keep accepts (every set without
// keep) and, with keepLastSet, the last set of the output as well. Text that is not nec2c output gives no sets.
class NecOutputParser {
 public:
  explicit NecOutputParser(NecKeepSet keep = {}, bool keepLastSet = false);
  void feed(std::string_view bytes);  // the next bytes of the output, cut anywhere
  NecOutput finish();                 // after the last bytes; the parser is spent
  // closed is told of each set kept once its last table has been read (as the next set opens, or at finish), with
  // the output read so far; it may take the set's contents. With a keep that replaces every set, a reader that
  // converts each set as it closes holds one set at a time, however long the sweep.
  using SetClosed = std::function<void(const NecOutput& soFar, NecPatternSet& set)>;
  void onSetClosed(SetClosed closed) { closed_ = std::move(closed); }

 private:
  enum class State {
    normal,
    environment,
    inputHeading,
    inputRows,
    patternHeading,
    patternColumns,
    patternUnits,
    patternRows
  };
  void line(std::string_view text, bool last = false);
  void normalLine(std::string_view text);
  void patternRow(std::string_view text, bool last);
  void closeSet();                           // the open set's last row is in: put its table in order, tell closed_
  void noteLastLine(std::string_view text);  // text, when it is not blank, is the last line so far
  void keepLastLine();                       // lastLine_ into the output, before the text it lies in goes
  void refuse(std::string why, std::size_t atLine = 0);

  NecKeepSet keep_;
  SetClosed closed_;
  bool keepLastSet_ = false;
  NecOutput output_;
  std::string partial_;         // the line being read, cut at kNecLongestLine
  std::string_view lastLine_;   // the last line that is not blank, in the text being fed (or partial_)
  std::size_t lineNumber_ = 0;  // of the last line read, from 1
  bool bannerSeen_ = false;
  bool commentSeen_ = false;
  bool commentNext_ = false;  // the line after the comments heading is the first comment
  std::optional<double> frequency_;
  std::optional<NecImpedance> impedance_;                       // of the solution being read
  int inputHeadingLines_ = 0;                                   // of the input parameters' column headings, passed over
  std::shared_ptr<std::vector<std::string>> environmentLines_;  // the section being read
  NecEnvironment environment_;
  std::set<double> frequencySeen_;
  State state_ = State::normal;
  bool setOpen_ = false;                  // tables go into the last set until nec2c starts another solution
  NecPatternSet* current_ = nullptr;      // where the open set's directions go; null when it is not kept
  std::optional<NecPatternSet> lastSet_;  // the open set when only keepLastSet keeps it
  // The open set's directions once its table has kNecMostDirections rows, repeated ones among them: from there on
  // each row is counted against the limit as it comes (a table that large is no table nec2c prints).
  std::unordered_set<std::uint64_t> directionsAtLimit_;
};

// The whole text at once, every set kept.
// An output of set alone, the first set of its frequency in soFar (as a closed set is told of): its comment, its
// frequency, the one set, to be converted by itself. Precondition: set.frequencyMHz holds a value.
NecOutput outputOfFrequencysFirstSet(const NecOutput& soFar, NecPatternSet set);

NecOutput parseNecOutput(std::string_view text);

// Header line 1 from a comment: every control character (which the loader would read as a line or file end)
// becomes a space; the spaces at either end are dropped.
std::string plotHeaderText(std::string_view text);

// What the user should know of a conversion also when it succeeds: of which kind (a caller chooses by it which to
// say), and the words.
enum class NecNoteKind {
  otherFrequencies,     // the output holds patterns at further frequencies, which the conversion left
  noElevationCut,       // the tables lack the elevation cut: the plot file holds the azimuth cut only
  asymmetric,           // the azimuth pattern's two halves differ, and the plot file holds one
  asymmetricElevation,  // the elevation pattern below the horizon is not the mirror image of the one above it
  reading,              // what reading a file of another format found (a header that disagrees with the data, ...)
  relativeGains,        // the file's gains are not dBi and are shown against their peak
};
struct NecNote {
  NecNoteKind kind;
  std::string text;
};

struct NecConversion {
  bool converted = false;
  std::string plotText;                // CR LF line ends, as the loader reads it
  std::vector<NecNote> notes;          // what the user should know also when the conversion succeeds
  std::string error;                   // why nothing can be written
  std::size_t errorLine = 0;           // the line of the output error is about; 0: the output as a whole
  std::optional<double> frequencyMHz;  // of the set converted
  PatternRecord pattern;               // the set converted, from which plotText is made
};

// Which cuts to take from the tables.
struct NecCutOptions {
  std::optional<float> elevationDeg;  // of the azimuth cut; default 0 in free space, else that of the peak
  // Default: the first frequency of the output. A double, as nec2c's frequencies are: every one it prints can be
  // asked for, also those beyond a single's range (1.0E+300, 1.0E-300).
  std::optional<double> frequencyMHz;
  float forwardDeg = 0.0f;  // the azimuth (phi) that the plot file's 0 degrees stands for
};

// What the sets of one output hold of the cuts, worked out once for all its frequencies: the first set of each
// frequency, and (on first need) which sets hold an elevation cut, a complete azimuth cut at some elevation, or one
// at a given elevation, counted by frequency. The advice about a cut that one frequency lacks and another holds is
// then a look-up, and converting every frequency of a sweep takes time linear in its length. The output must
// outlive it.
class NecSweepIndex {
 public:
  NecSweepIndex(const NecOutput& output, float forwardDeg);
  const NecOutput& output() const { return output_; }
  long forwardCenti() const { return forward_; }
  // The first set at exactly this frequency; null when none is.
  const NecPatternSet* firstAt(double mhz) const;
  // Whether a set at another frequency than set's holds the cut.
  bool elevationElsewhere(const NecPatternSet& set) const;
  bool someAzimuthElsewhere(const NecPatternSet& set) const;
  bool azimuthElsewhere(const NecPatternSet& set, long thetaCenti) const;

  // How many sets hold a cut: in all, and at each frequency (none: the sets that state none).
  struct Holders {
    std::size_t all = 0;
    std::map<std::optional<double>, std::size_t> byFrequency;
    bool elsewhere(const NecPatternSet& set) const;
  };

 private:
  template <typename Holds>
  Holders count(Holds holds) const;

  const NecOutput& output_;
  long forward_ = 0;
  std::map<double, const NecPatternSet*> first_;
  mutable std::optional<Holders> elevation_, someAzimuth_;
  mutable std::map<long, Holders> azimuthAt_;
};

// The plot file for one pattern set: the one at frequencyMHz (default: the first set), its azimuth cut at
// elevationDeg (default: 0 in free space, else the elevation of the largest gain among the elevations that have
// a complete azimuth cut) from phi forwardDeg to forwardDeg + 180, and its elevation cut in the vertical plane
// through forwardDeg when the output holds one.
NecConversion convertNecOutput(const NecOutput& output, const NecCutOptions& options);
// The same with the output's index, made once for every frequency converted (its forward direction options').
NecConversion convertNecOutput(const NecSweepIndex& index, const NecCutOptions& options);
NecConversion convertNecOutput(const NecOutput& output, std::optional<float> elevationDeg,
                               std::optional<double> frequencyMHz);

// The sets convertNecOutput takes for the frequency asked for: the first, or the nearest to it within the five
// digits nec2c prints (the first of equals).
NecKeepSet keepTheConverted(std::optional<double> frequencyMHz);

// Only the newest set: each one that opens takes the place of the one before (a stream that converts every set as
// it closes and needs none after).
NecKeepSet keepOnlyTheNewest();

// The frequencies of the sets, kept or not, each once, in the order of the output.
std::vector<double> necFrequencies(const NecOutput& output);

// A frequency as header line 3 shows it: "14.150 MHz", with more decimals where nec2c printed more.
std::string frequencyText(double mhz);

// Header line 2 for a set's environment, the fullest form that fits the polar plot's corner (18 characters):
// "Free space", or a description of the ground that never starts with "F" ("Gnd er 13, 5 mS/m", "Real ground").
std::string describeEnvironment(const std::vector<std::string>& environment);

// Every form of header line 2 for an environment that fits the corner, the fullest first.
std::vector<std::string> environmentLines(const std::vector<std::string>& environment);

}  // namespace lobeview
