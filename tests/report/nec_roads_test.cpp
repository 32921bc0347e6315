// The three roads of nec2c output (the viewer opening it by name, --from-nec writing plot files, --report giving
// figures) go through the one import room: each frequency of the same output becomes the same plot file on every
// road. A conversion that drifted on one road (other cuts, other header lines, other gains) shows here as a
// difference of bytes or of figures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/nec_import.h"
#include "plotfile/loader.h"
#include "plotfile/plot_file_name.h"
#include "plotfile/text_reader.h"
#include "report/report.h"
#include "report/report_fixture.h"

namespace lobeview {
namespace {

using testing::readFileBytes;
using testing::splitLines;
using testing::writeFile;

class NecRoads : public testing::ReportDirTest {};

// The csv rows without the columns that name where a row came from (file, frequency_mhz) and the impedance.
std::vector<std::string> figureRows(const std::string& csv) {
  std::vector<std::string> rows;
  for (const std::string& line : splitLines(csv)) {
    if (line.empty() || line.rfind("file,", 0) == 0) continue;
    // The file names here hold no comma; the frequency column is the fifth, after title, line 2 and line 3 (each
    // quoted where it holds a comma, so the row is cut at its first unquoted comma after the file name instead).
    const std::string rest = line.substr(line.find(',') + 1);
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : rest) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted)
        fields.emplace_back();
      else
        fields.back() += c;
    }
    // The feed-point impedance (resistance_ohms, reactance_ohms, swr, z0_ohms: the 24th to 27th column) is nec2c
    // output's own; a plot file has none.
    fields.erase(fields.begin() + 23, fields.begin() + 27);
    fields.erase(fields.begin() + 3);  // frequency_mhz
    std::string row;
    for (const std::string& f : fields) row += f + "|";
    rows.push_back(row);
  }
  return rows;
}

struct Case {
  std::string name;
  NecCutOptions cuts;
};

TEST_F(NecRoads, EachFrequencyIsTheSamePlotFileOnEveryRoad) {
  NecCutOptions elevation14;
  elevation14.elevationDeg = 14.0f;
  for (const Case& c : {Case{"default cuts", {}}, Case{"elevation 14", elevation14}}) {
    SCOPED_TRACE(c.name);
    const std::string contents = readFileBytes(testing::sourcePath("tests/report/fixtures/beam_15m_gnd.out"));
    writeFile("beam.out", contents);
    const NecOutput parsed = parseNecOutput(contents);
    ASSERT_EQ(parsed.frequencies.size(), 2u);

    // --from-nec, one file per frequency.
    FromNecOptions fromNec;
    fromNec.necOutput = "beam.out";
    fromNec.cuts = c.cuts;
    fromNec.allFrequencies = true;
    fromNec.force = true;
    std::ostringstream written, said;
    ASSERT_EQ(runFromNec(fromNec, written, said), 0) << said.str();
    std::map<std::string, std::string> converterByLine3;  // the plot file's text by its frequency line
    for (const std::string& name : testing::directoryNames(dir)) {
      if (!hasPlotExtension(name)) continue;
      AntennaPlot plot;
      const std::string text = readFileBytes(name);
      parsePlotFile(text, plot);
      converterByLine3[plot.headerLine3] = name;
    }
    ASSERT_EQ(converterByLine3.size(), 2u);

    std::vector<std::string> plotFiles;
    for (const double mhz : parsed.frequencies) {
      // The viewer, opening the output by name at that frequency.
      NecCutOptions at = c.cuts;
      at.frequencyMHz = mhz;
      std::string why;
      const std::optional<std::string> viewed = necConvertedInput(at, {}).convert("beam.out", contents, why);
      ASSERT_TRUE(viewed.has_value()) << why;
      const std::string& file = converterByLine3[frequencyText(mhz)];
      ASSERT_FALSE(file.empty()) << frequencyText(mhz);
      EXPECT_EQ(*viewed, readFileBytes(file)) << frequencyText(mhz);
      plotFiles.push_back(file);
    }

    // The report of the output against the report of the plot files the converter wrote, frequency by frequency.
    std::ostringstream ofOutput, ofPlotFiles, err;
    EXPECT_EQ(runReport({"beam.out"}, ReportFormat::csv, ofOutput, err, c.cuts), 0) << err.str();
    EXPECT_EQ(runReport(plotFiles, ReportFormat::csv, ofPlotFiles, err), 0) << err.str();
    EXPECT_EQ(figureRows(ofOutput.str()), figureRows(ofPlotFiles.str()));
    EXPECT_EQ(figureRows(ofOutput.str()).size(), 4u);
  }
}

// --report's text reads a sweep one set at a time and lets each go; where a frequency does not convert it reads the
// whole output again as every other road does. Both give the same table: the output with a third frequency whose
// tables hold three directions each (which makes the report take the whole road) has the first two frequencies'
// rows exactly as the output without it.
TEST_F(NecRoads, TheTextReportOfASweepSetBySetIsTheWholeOutputsReport) {
  const std::string contents = readFileBytes(testing::sourcePath("tests/report/fixtures/beam_15m_gnd.out"));
  const std::size_t second = contents.find("FREQUENCY : 2.1400E+01");
  ASSERT_NE(second, std::string::npos);
  std::string third = contents.substr(contents.rfind('\n', second) + 1);
  third.replace(third.find("2.1400E+01"), 10, "2.1600E+01");
  std::string trimmed;
  int rowsKept = -1;  // in a table: its rows so far
  for (const std::string& line : splitLines(third)) {
    if (rowsKept >= 0 && !line.empty() && ++rowsKept > 3) continue;
    if (rowsKept >= 0 && line.empty()) rowsKept = -1;
    if (line.find("DEGREES   DEGREES") != std::string::npos) rowsKept = 0;
    trimmed += line + "\n";
  }
  std::ostringstream ofSweep, ofFailing, err;
  writeFile("beam.out", contents);
  EXPECT_EQ(runReport({"beam.out"}, ReportFormat::text, ofSweep, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  writeFile("beam.out", contents + trimmed);
  EXPECT_EQ(runReport({"beam.out"}, ReportFormat::text, ofFailing, err), 1);
  EXPECT_NE(err.str().find("beam.out at 21.600 MHz: "), std::string::npos) << err.str();
  EXPECT_EQ(ofFailing.str(), ofSweep.str());
  EXPECT_EQ(splitLines(ofSweep.str()).size(), 5u) << ofSweep.str();  // the heading, two cuts at each frequency
}

// A deck of tests/report/decks with its FR and RP cards replaced, and a line changed (from, to), run by nec2c.
std::string runDeck(const std::string& deck, const std::string& name, const std::vector<std::string>& cards,
                    const std::string& from = {}, const std::string& to = {}) {
  std::string text;
  for (std::string line : splitLines(readFileBytes(testing::sourcePath("tests/report/decks/" + deck)))) {
    if (line.rfind("RP", 0) == 0 || line.rfind("FR", 0) == 0) continue;
    if (line.rfind("EN", 0) == 0)
      for (const std::string& card : cards) text += card + "\n";
    if (!from.empty() && line.rfind(from, 0) == 0) line = to;
    text += line + "\n";
  }
  writeFile(name + ".nec", text);
  const int status = std::system(("nec2c -i '" + name + ".nec' -o '" + name + ".out' > /dev/null 2>&1").c_str());
  (void)status;  // nec2c's exit status says nothing reliable; its output does
  return name + ".out";
}

// The viewer reads a long sweep a piece at a time, keeping each frequency's plot file as its set closes and letting
// the set go, and any other output whole: both give the same plot file, notes, sweep and full circles (also each
// frequency's). Where the
// pieces cannot stand for the whole (the first frequencies lack a cut, a frequency the sweep does not hold) the
// streaming road declines, its file back at the start, and says nothing.
TEST_F(NecRoads, TheViewerStreamsALongSweepToWhatReadingItWholeGives) {
  const std::string yagi = runDeck("yagi3_steps.nec", "yagi", {"FR 0 4 0 0 14.0 0.1", "RP 0 91 180 1000 0 0 2 2"});
  NecCutOptions at141, near141, at99, elevation14;
  at141.frequencyMHz = 14.1;
  near141.frequencyMHz = 14.1000007;
  at99.frequencyMHz = 99.0;
  elevation14.elevationDeg = 14.0f;
  struct Case {
    std::string name, output;
    NecCutOptions cuts;
    bool streams;
  };
  const std::vector<Case> cases = {
      {"sphere at each frequency", yagi, {}, true},
      {"--frequency of the sweep", yagi, at141, true},
      {"--frequency within five digits", yagi, near141, true},
      {"--frequency not in the sweep", yagi, at99, false},
      {"azimuth cut at 14 deg", yagi, elevation14, true},
      {"lopsided",
       runDeck("yagi3_steps.nec", "lopsided", {"FR 0 3 0 0 14.0 0.1", "RP 0 91 180 1000 0 0 2 2"}, "GW 3",
               "GW 3 21 3.5810 -4.3015 0.0000 3.5810 4.8015 0.0000 0.0127"),
       {},
       true},
      {"over ground",
       runDeck("vertical_sweep_gnd.nec", "vertical", {"FR 0 3 0 0 14.0 0.1", "RP 0 46 180 1000 0 0 2 2"}),
       {},
       true},
      {"a second card at the last frequency",
       runDeck("yagi3_steps.nec", "two",
               {"FR 0 3 0 0 14.0 0.1", "RP 0 91 180 1000 0 0 2 2", "RP 0 1 91 1000 90 0 0 2"}),
       {},
       true},
      {"the first frequencies without an azimuth cut",
       runDeck("yagi3_steps.nec", "late",
               {"FR 0 130 0 0 14.0 0.001", "RP 0 91 1 1000 90 0 -2 0", "RP 0 1 91 1000 90 0 0 2"}),
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string contents = readFileBytes(c.output);
    ASSERT_GE(contents.size(), std::size_t(1) << 20) << "long enough to stream";
    std::vector<std::string> streamedNotes, wholeNotes;
    ConvertedInput streaming = necConvertedInput(c.cuts, [&](const std::string& s) { streamedNotes.push_back(s); });
    ConvertedInput whole = necConvertedInput(c.cuts, [&](const std::string& s) { wholeNotes.push_back(s); });
    const int fd = ::open(c.output.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::optional<std::string> streamed = streaming.convertStreamed(c.output, fd);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);
    std::string why;
    std::optional<std::string> read;
    try {
      read = whole.convert(c.output, contents, why);
    } catch (const PlotFileError& error) {
      why = error.cause;
    }
    if (!c.streams) {
      EXPECT_FALSE(streamed.has_value());
      EXPECT_TRUE(streamedNotes.empty());
      EXPECT_EQ(streaming.sweeps->of(c.output), nullptr);
      continue;
    }
    ASSERT_TRUE(read.has_value()) << why;
    ASSERT_TRUE(streamed.has_value());
    EXPECT_EQ(*streamed, *read);
    EXPECT_EQ(streamedNotes, wholeNotes);
    const ConvertedSweep* a = streaming.sweeps->of(c.output);
    const ConvertedSweep* b = whole.sweeps->of(c.output);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->frequenciesMHz, b->frequenciesMHz);
    EXPECT_EQ(a->plotTexts, b->plotTexts);
    EXPECT_EQ(a->shown, b->shown);
    EXPECT_EQ(a->impedanceOhms, b->impedanceOhms);
    // Each frequency's whole circles, which a step of the sweep draws.
    EXPECT_EQ(a->fullAzimuthDbi, b->fullAzimuthDbi);
    EXPECT_EQ(a->fullElevationDbi, b->fullElevationDbi);
    EXPECT_EQ(a->fullAzimuthDbi.size(), a->plotTexts.size());
    const std::vector<float> circle = streaming.takeFullAzimuth();
    EXPECT_EQ(circle, whole.takeFullAzimuth());
    EXPECT_EQ(circle.empty(), c.name != "lopsided");
    EXPECT_EQ(streaming.takeFullElevation(), whole.takeFullElevation());
  }
}

}  // namespace
}  // namespace lobeview
