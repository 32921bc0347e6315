// The figures at a source's own sampling: on synthetic cuts whose figures are known in closed form, and on real
// nec2c runs of one deck whose cuts are sampled at 1, 2 and 5 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "figures/pattern_figures.h"
#include "import/nec_output.h"
#include "report/report.h"
#include "report/report_fixture.h"
#include "report/report_rows.h"

namespace lobeview {
namespace {

using testing::readFileBytes;
using testing::splitLines;

// A Gaussian main lobe (a parabola in dB) of the given -3 dB width at peakDeg on a circle, a side lobe sideDb below
// the peak at sideDeg, a floor elsewhere: every figure is known exactly.
SampledCut beam(double stepDeg, double widthDeg, double peakDeg, double sideDeg, double sideDb) {
  SampledCut cut;
  cut.stepDeg = stepDeg;
  cut.circle = true;
  for (int i = 0; i * stepDeg < 360.0 - 1e-9; ++i) {
    auto away = [&](double from) { return std::fabs(std::remainder(i * stepDeg - from, 360.0)); };
    const double main = 10.0 - 12.0 * std::pow(away(peakDeg) / widthDeg, 2.0);
    const double side = 10.0 - sideDb - 0.05 * std::pow(away(sideDeg), 2.0);
    cut.gainDbi.push_back(std::max({main, side, -30.0}));
  }
  return cut;
}

TEST(SampledFigures, AGaussianBeamsWidthHoldsAtEverySampling) {
  for (const double step : {0.5, 1.0, 2.0, 3.0, 5.0}) {
    for (const double width : {20.0, 40.0, 61.0}) {
      // The peak between samples and the side lobe on the other side: nothing lines up with the grid.
      const SampledFigures f = sampledFigures(beam(step, width, 7.3, 200.0, 13.0));
      ASSERT_TRUE(f.halfPower) << step << " " << width;
      EXPECT_NEAR(f.halfPower->widthDeg(), width, 0.05) << step << " " << width;
      EXPECT_NEAR((f.halfPower->lowDeg + f.halfPower->highDeg) / 2.0, 7.3, 0.05) << step << " " << width;
      ASSERT_TRUE(f.sideLobeDb) << step << " " << width;
      EXPECT_NEAR(*f.sideLobeDb, 13.0, 0.2) << step << " " << width;
    }
  }
}

TEST(SampledFigures, OneLobeAllRoundHasNoSideLobeAndNoBeamwidth) {
  SampledCut omni;
  omni.stepDeg = 5.0;
  omni.circle = true;
  omni.gainDbi.assign(72, 1.5);
  const SampledFigures f = sampledFigures(omni);
  EXPECT_FALSE(f.halfPower);
  EXPECT_FALSE(f.sideLobeDb);
  EXPECT_DOUBLE_EQ(f.peakDbi, 1.5);
}

TEST(SampledFigures, ASpanEndsAtItsHorizons) {
  // An elevation cut over ground, 0..180: a lobe at 30 deg that reaches the forward horizon above -3 dB, and a
  // high lobe 6 dB down at 120 deg.
  SampledCut span;
  span.stepDeg = 1.0;
  for (int a = 0; a <= 180; ++a)
    span.gainDbi.push_back(std::max(5.0 - 0.002 * (a - 30) * (a - 30), -1.0 - 0.01 * (a - 120) * (a - 120)));
  const SampledFigures f = sampledFigures(span);
  EXPECT_DOUBLE_EQ(f.peakDeg, 30.0);
  EXPECT_FALSE(f.halfPower);  // the gain at 0 deg is only 1.8 dB down
  ASSERT_TRUE(f.sideLobeDb);
  EXPECT_NEAR(*f.sideLobeDb, 6.0, 0.01);
  // Between samples, on the parabola: exact for a parabola.
  EXPECT_NEAR(*gainAtDeg(span, 12.5), 5.0 - 0.002 * 17.5 * 17.5, 1e-9);
  EXPECT_FALSE(gainAtDeg(span, 181.0));
}

TEST(SampledFigures, PlotFileCutsAreMirroredAsTheViewerDrawsThem) {
  std::vector<float> gains(kCutPoints);
  for (int i = 0; i < kCutPoints; ++i) gains[std::size_t(i)] = -0.1f * float(i);
  const SampledCut circle = sampledCutOf(testing::gainCut(gains), 4.0f, CutShape::mirrored);
  ASSERT_EQ(circle.gainDbi.size(), 180u);
  EXPECT_DOUBLE_EQ(circle.gainDbi[1], circle.gainDbi[179]);  // 2 deg and 358 deg
  EXPECT_DOUBLE_EQ(circle.gainDbi[90], 4.0 + double(-9.0f));
  EXPECT_EQ(sampledCutOf(testing::gainCut(gains), 4.0f, CutShape::half).gainDbi.size(), 91u);
}

TEST(SampledFigures, StackingDistanceIsDl6wusFormula) {
  // 144.3 MHz, 30 deg: lambda 2.0775 m over 2 sin 15 deg.
  EXPECT_NEAR(*stackingDistanceM(30.0, 144.3), 299.792458 / 144.3 / (2.0 * std::sin(15.0 * M_PI / 180.0)), 1e-9);
  EXPECT_FALSE(stackingDistanceM(180.0, 144.3));
  EXPECT_FALSE(stackingDistanceM(30.0, 0.0));
}

TEST(SampledFigures, StandingWaveRatioOfKnownLoads) {
  EXPECT_NEAR(*standingWaveRatio({50.0, 0.0}, 50.0), 1.0, 1e-12);
  EXPECT_NEAR(*standingWaveRatio({25.0, 0.0}, 50.0), 2.0, 1e-12);
  EXPECT_NEAR(*standingWaveRatio({300.0, 0.0}, 75.0), 4.0, 1e-12);
  // 50 + j50 against 50: |G| = |j50 / (100 + j50)| = 1 / sqrt 5.
  const double g = 1.0 / std::sqrt(5.0);
  EXPECT_NEAR(*standingWaveRatio({50.0, 50.0}, 50.0), (1.0 + g) / (1.0 - g), 1e-12);
  EXPECT_FALSE(standingWaveRatio({0.0, 10.0}, 50.0));
}

TEST(ReportHelp, DefinesEveryFigureOfTheTable) {
  ReportFigureOptions options;
  options.atElevationDeg = {5.0f};
  const std::string help = reportHelpText();
  const std::vector<TextColumn> columns = textColumns(options);
  for (std::size_t c = 3; c < columns.size(); ++c) {
    const std::string& heading = columns[c].heading;
    const std::string named = heading.rfind("G@", 0) == 0 ? "G@DEG dBi" : heading;
    EXPECT_NE(help.find(named), std::string::npos) << heading;
  }
}

// A listing laid out as nec2c lays out its input parameters: two frequencies, the second with two sources.
TEST(NecImpedance, TheInputParametersOfEachFrequencyGoWithItsTables) {
  auto solution = [](const char* mhz, const std::vector<std::string>& rows) {
    std::string text =
        "                               --------- FREQUENCY --------\n"
        "                                FREQUENCY : " +
        std::string(mhz) +
        " MHz\n\n"
        "                        --------- ANTENNA INPUT PARAMETERS ---------\n"
        "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)        "
        "ADMITTANCE (MHOS)     POWER\n"
        "  No:   No:     REAL      IMAGINARY     REAL      IMAGINARY     REAL      IMAGINARY    "
        "REAL       IMAGINARY   (WATTS)\n";
    for (const std::string& row : rows) text += row + "\n";
    text +=
        "\n\n                             ---------- RADIATION PATTERNS -----------\n\n"
        " ---- ANGLES -----     ----- POWER GAINS -----       ---- POLARIZATION ----   ---- E(THETA) ----\n"
        "  THETA      PHI       VERTC    HORIZ    TOTAL       AXIAL      TILT  SENSE   MAGNITUDE    PHASE\n"
        " DEGREES   DEGREES        DB       DB       DB       RATIO   DEGREES            VOLTS/M   DEGREES\n"
        "   90.00      0.00   -999.99     8.50     8.50      0.0000    -90.00 LINEAR  0.0000E+00      0.00\n\n";
    return text;
  };
  const std::string text =
      solution("1.4000E+01", {"    2    32  1.0000E+00  0.0000E+00  4.1978E-02  4.0580E-04  2.3820E+01 -2.3026E-01"
                              "  4.1978E-02  4.0580E-04  2.0989E-02"}) +
      solution("1.4100E+01", {"    1     6  1.0000E+00  0.0000E+00  1.0000E-02  0.0000E+00  7.3125E+01  4.2500E+01"
                              "  1.0000E-02  0.0000E+00  5.0000E-03",
                              "    2     6  1.0000E+00  0.0000E+00  1.0000E-02  0.0000E+00  9.9000E+01  0.0000E+00"
                              "  1.0000E-02  0.0000E+00  5.0000E-03"}) +
      solution("1.4200E+01", {});
  const NecOutput output = parseNecOutput(text);
  ASSERT_EQ(output.sets.size(), 3u);
  ASSERT_TRUE(output.sets[0].impedance);
  EXPECT_DOUBLE_EQ(output.sets[0].impedance->resistanceOhms, 23.820);
  EXPECT_DOUBLE_EQ(output.sets[0].impedance->reactanceOhms, -0.23026);
  EXPECT_EQ(output.sets[0].impedance->sources, 1);
  ASSERT_TRUE(output.sets[1].impedance);
  EXPECT_DOUBLE_EQ(output.sets[1].impedance->resistanceOhms, 73.125);
  EXPECT_DOUBLE_EQ(output.sets[1].impedance->reactanceOhms, 42.5);
  EXPECT_EQ(output.sets[1].impedance->sources, 2);
  EXPECT_FALSE(output.sets[2].impedance) << "a solution without a table of its own has no impedance";
  EXPECT_EQ(output.sets[2].totalGain.size(), 1u);
}

// The rows of a csv report by cut, each as its columns by name.
using CsvRow = std::map<std::string, std::string>;
std::vector<CsvRow> csvRows(const std::string& text) {
  const std::vector<std::string> lines = splitLines(text);
  auto fields = [](const std::string& line) {
    std::vector<std::string> f(1);
    bool quoted = false;
    for (const char c : line) {
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted)
        f.emplace_back();
      else
        f.back() += c;
    }
    return f;
  };
  std::vector<CsvRow> rows;
  const std::vector<std::string> names = fields(lines.at(0));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> f = fields(lines[i]);
    CsvRow row;
    for (std::size_t c = 0; c < names.size() && c < f.size(); ++c) row[names[c]] = f[c];
    rows.push_back(row);
  }
  return rows;
}

class SampledNecRuns : public testing::ReportDirTest {
 protected:
  // nec2c on a deck of the test tree with its RP cards replaced; the output is NAME.out.
  std::string runNec(const std::string& deck, const std::string& name, const std::vector<std::string>& cards) {
    std::string text;
    for (const std::string& line : splitLines(readFileBytes(testing::sourcePath("tests/report/decks/" + deck)))) {
      if (line.rfind("RP", 0) == 0) continue;
      if (line.rfind("EN", 0) == 0)
        for (const std::string& card : cards) text += card + "\n";
      text += line + "\n";
    }
    std::ofstream(name + ".nec") << text;
    const std::string command = "nec2c -i " + name + ".nec -o " + name + ".out > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    (void)status;  // nec2c's exit status says nothing reliable; its output does
    return name + ".out";
  }

  std::vector<CsvRow> report(const std::string& file, const ReportFigureOptions& figures = {}) {
    std::ostringstream out, err;
    EXPECT_EQ(runReport({file}, ReportFormat::csv, out, err, {}, figures), 0) << err.str();
    said = err.str();
    return csvRows(out.str());
  }
  std::string said;
};

double number(const CsvRow& row, const std::string& name) {
  EXPECT_FALSE(row.at(name).empty()) << name;
  return std::strtod(row.at(name).c_str(), nullptr);
}

// The azimuth and the elevation cut of one antenna in free space and one over ground, each sampled at 1, 2 and 5
// degrees: the beamwidths agree within half a degree (the issue's promise), and within a quarter of a degree of
// the 0.5-degree sampling, where any interpolation is close to exact.
TEST_F(SampledNecRuns, BeamwidthsAgreeAtOneTwoAndFiveDegrees) {
  struct Deck {
    std::string file;
    std::string azimuthCard;    // %s: the step, %n: the samples
    std::string elevationCard;  // theta 90 down to -90 at phi 0
    int azimuthTurn;            // 360 for a whole circle, 180 for 0..180
  };
  const std::vector<Deck> decks = {
      {"yagi3_steps.nec", "RP 0 1 %n 1000 90 0 0 %s", "RP 0 %n 1 1000 90 0 -%s 0", 180},
      {"invv_steps_gnd.nec", "RP 0 1 %n 1000 60 0 0 %s", "RP 0 %n 1 1000 90 0 -%s 0", 360}};
  for (const Deck& deck : decks) {
    std::map<double, std::pair<double, double>> widths;  // by step: azimuth, elevation
    for (const double step : {0.5, 1.0, 2.0, 5.0}) {
      auto card = [&](std::string text, int turn) {
        char steps[16], samples[16];
        std::snprintf(steps, sizeof steps, "%g", step);
        std::snprintf(samples, sizeof samples, "%d", int(std::lround(turn / step)) + (turn == 180 ? 1 : 0));
        text.replace(text.find("%n"), 2, samples);
        text.replace(text.find("%s"), 2, steps);
        return text;
      };
      const std::string name = deck.file.substr(0, deck.file.find('.')) + "_" + std::to_string(int(step * 10));
      const std::vector<CsvRow> rows =
          report(runNec(deck.file, name, {card(deck.azimuthCard, deck.azimuthTurn), card(deck.elevationCard, 180)}));
      ASSERT_EQ(rows.size(), 2u) << name << said;
      EXPECT_EQ(rows[0].at("cut"), "azimuth");
      EXPECT_EQ(rows[1].at("cut"), "elevation");
      widths[step] = {number(rows[0], "hpbw_deg"), number(rows[1], "hpbw_deg")};
      // Where the plot file's 2-degree cut exists, its own beamwidth column is the linear one of that cut.
      if (step <= 2.0) {
        EXPECT_NEAR(number(rows[0], "beamwidth_deg"), widths[step].first, 0.5) << name;
      }
    }
    const auto [azimuth, elevation] = widths[0.5];
    for (const double step : {1.0, 2.0, 5.0}) {
      EXPECT_NEAR(widths[step].first, azimuth, 0.25) << deck.file << " azimuth at " << step;
      EXPECT_NEAR(widths[step].second, elevation, 0.25) << deck.file << " elevation at " << step;
      for (const double other : {1.0, 2.0, 5.0}) {
        EXPECT_NEAR(widths[step].first, widths[other].first, 0.5);
        EXPECT_NEAR(widths[step].second, widths[other].second, 0.5);
      }
    }
  }
}

// The input parameters as nec2c prints them, read by the test itself: R and X of each frequency.
std::vector<std::pair<double, double>> printedImpedances(const std::string& text) {
  std::vector<std::pair<double, double>> found;
  const std::vector<std::string> lines = splitLines(text);
  for (std::size_t i = 0; i + 3 < lines.size(); ++i) {
    if (lines[i].find("ANTENNA INPUT PARAMETERS") == std::string::npos) continue;
    std::istringstream row(lines[i + 3]);
    std::string f[8];
    for (std::string& field : f) row >> field;
    found.emplace_back(std::strtod(f[6].c_str(), nullptr), std::strtod(f[7].c_str(), nullptr));
  }
  return found;
}

TEST_F(SampledNecRuns, ASweepsRowsCarryEachFrequencysImpedanceAndSwr) {
  const std::string nec = runNec("vertical_sweep_gnd.nec", "sweep", {"RP 0 46 180 1000 0 0 2 2"});
  const std::vector<std::pair<double, double>> printed = printedImpedances(readFileBytes(nec));
  ASSERT_EQ(printed.size(), 4u);
  ReportFigureOptions figures;
  figures.z0Ohms = 37.5;
  figures.atElevationDeg = {5.0f, 10.0f, 15.0f, 20.0f};
  const std::vector<CsvRow> rows = report(nec, figures);
  ASSERT_EQ(rows.size(), 8u) << said;
  for (std::size_t k = 0; k < 4; ++k) {
    const auto [r, x] = printed[k];
    for (const CsvRow& row : {rows[2 * k], rows[2 * k + 1]}) {
      EXPECT_NEAR(number(row, "resistance_ohms"), r, 0.005);
      EXPECT_NEAR(number(row, "reactance_ohms"), x, 0.005);
      const double g = std::abs((std::complex<double>(r, x) - 37.5) / (std::complex<double>(r, x) + 37.5));
      EXPECT_NEAR(number(row, "swr"), (1 + g) / (1 - g), 0.005);
      EXPECT_EQ(row.at("z0_ohms"), "37.50");
    }
    // The gains at the elevations asked for, on the elevation row only: at 2 degree samples, 10 and 20 degrees
    // are samples, whose gain is the table's.
    EXPECT_EQ(rows[2 * k].at("gain_el_10_dbi"), "");
    const double at10 = number(rows[2 * k + 1], "gain_el_10_dbi");
    const double at5 = number(rows[2 * k + 1], "gain_el_5_dbi");
    EXPECT_GT(at10, at5 - 3.0);
    // The vertical is omnidirectional: a stacking distance from its elevation beamwidth only.
    EXPECT_EQ(rows[2 * k].at("stacking_m"), "");
    EXPECT_GT(number(rows[2 * k + 1], "stacking_m"), 0.0);
  }
}

}  // namespace
}  // namespace lobeview
