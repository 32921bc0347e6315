/*
 * Turns one antenna, given as two gain functions, into the text of six pattern formats for the
 * import tests. Each writer samples the functions itself and brings angle and level into its
 * layout's own sense: a loss below the peak, a gain relative to it, absolute dBi or a received
 * level. The writers share no state and return the whole text; saving it is left to the caller.
 * Where the sampling interval can be chosen it has to divide 360 evenly, since the point count is
 * 360 / step rounded.
 */
#include "import/pattern_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lobeview::testing {

namespace {

std::string number(double value, bool decimalComma) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string result = text;
  // A small negative value such as -0.004 rounds to -0.00; the sign is dropped so that zero has
  // one spelling.
  if (result == "-0.00") result = "0.00";
  if (decimalComma) std::replace(result.begin(), result.end(), '.', ',');
  return result;
}

std::string angle(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", degrees);
  return text;
}

double step(const WriteOptions& options, double usual) { return options.stepDeg > 0.0 ? options.stepDeg : usual; }

}  // namespace

TestAntenna lopsidedAntenna() {
  TestAntenna antenna;
  antenna.azimuth = [](double bearing) {
    const double off = std::remainder(bearing - 30.0, 360.0) * M_PI / 180.0;
    const double front = 0.5 + 0.5 * std::cos(off);
    // The cubed term is the main lobe and the second the back lobe. At bearing 30 the field is 1,
    // giving 9 dBi; at 210 it is 0.25, about 12 dB less.
    const double field = front * front * front + 0.25 * (0.5 - 0.5 * std::cos(off));
    return 9.0 + std::max(-35.0, 20.0 * std::log10(std::max(field, 1e-4)));
  };
  // The vertical plane through forward meets the azimuth cut at both horizons; above them the gain sags, more
  // below the horizon than above it.
  antenna.elevation = [azimuth = antenna.azimuth](double up) {
    const double r = up * M_PI / 180.0;
    // w is 1 at the forward horizon and 0 at the rear, so the cut meets azimuth(0) and
    // azimuth(180) there, where the sine is 0 as well. Straight up it is 0.5: about (7.37 - 3.63)
    // / 2 - 8 = -6.13 dBi.
    const double w = 0.5 + 0.5 * std::cos(r);
    const double sag = std::sin(r) > 0.0 ? 8.0 : 14.0;
    return w * azimuth(0.0) + (1.0 - w) * azimuth(180.0) - sag * std::sin(r) * std::sin(r);
  };
  // Has to equal the maximum of the azimuth function, reached at bearing 30, since writers
  // subtract it to get relative levels.
  antenna.peakDbi = 9.0;
  antenna.frequencyMHz = 14.15;
  antenna.title = "Lopsided test antenna";
  return antenna;
}

std::string writePlanet(const TestAntenna& antenna, const WriteOptions& options) {
  const double s = step(options, 1.0);
  const int n = int(std::lround(360.0 / s));
  std::string text = "NAME " + antenna.title + "\r\nMAKE lobeview tests\r\nFREQUENCY " + angle(antenna.frequencyMHz) +
                     "\r\nH_WIDTH 60\r\nV_WIDTH 90\r\nFRONT_TO_BACK 12\r\n";
  // Gain over a dipole is 2.14 dB lower: 9.00 dBi becomes 6.86 dBd.
  text += options.gainInDbd ? "GAIN " + number(antenna.peakDbi - 2.14, false) + " dBd\r\n"
                            : "GAIN " + number(antenna.peakDbi, false) + " dBi\r\n";
  text += "TILT MECHANICAL\r\nPOLARIZATION HORIZONTAL\r\nCOMMENT written from a layout\r\nHORIZONTAL " +
          std::to_string(n) + "\r\n";
  // Levels are losses below the peak, so they come out positive: forward is 9 - 7.37 = 1.63.
  for (int i = 0; i < n; ++i)
    text += angle(i * s) + " " + number(antenna.peakDbi - antenna.azimuth(i * s), false) + "\r\n";
  text += "VERTICAL " + std::to_string(n) + "\r\n";
  // Vertical angles count down from the forward horizon.
  for (int i = 0; i < n; ++i)
    text += angle(i * s) + " " + number(antenna.peakDbi - antenna.elevation(-i * s), false) + "\r\n";
  return text;
}

std::string writeRadioMobile(const TestAntenna& antenna, const WriteOptions& options) {
  std::string text;
  for (int i = 0; i < 360; ++i) text += number(antenna.azimuth(i) - antenna.peakDbi, options.decimalComma) + "\r\n";
  // The file holds no angles; a line's position is its direction. Elevation lines start at the
  // zenith and go down past the forward horizon: 540 lines in all stop at -89 degrees, 720
  // complete the circle, and 360 leave the azimuth alone.
  for (int k = 0; k + 360 < options.antLines; ++k)
    text += number(antenna.elevation(90.0 - k) - antenna.peakDbi, options.decimalComma) + "\r\n";
  return text;
}

std::string writeNsma(const TestAntenna& antenna, const WriteOptions& options) {
  const double s = step(options, 2.0);
  const int n = int(std::lround(360.0 / s));
  std::string text = "REVNUM:,NSMA WG16.99.050\r\nREVDAT:,19991101\r\nANTMAN:,lobeview tests\r\nMODNUM:," +
                     antenna.title + "\r\nDESCR1:,written from a layout\r\nLOWFRQ:," +
                     angle(antenna.frequencyMHz - 0.1) + "\r\nHGHFRQ:," + angle(antenna.frequencyMHz + 0.1) +
                     "\r\nGUNITS:,DBI/DBR\r\nMDGAIN:," + number(antenna.peakDbi, false) +
                     "\r\nAZWIDT:,60\r\nELWIDT:,90\r\nFRTOBA:,12\r\nPATTYP:,Typical\r\nNUMCUT:,2\r\n";
  auto cut = [&](const char* plane, const std::function<double(double)>& gain) {
    text += std::string("PATCUT:,") + plane + "\r\nPOLARI:,H/H\r\nNUPOIN:," + std::to_string(n + 1) +
            "\r\nFSTLST:,-180,180\r\n";
    // Both ends are written, -180 and 180 being one direction, which makes n + 1 points: 181 at
    // the usual 2 degrees.
    for (int i = 0; i <= n; ++i)
      text += angle(-180.0 + i * s) + "," + number(gain(-180.0 + i * s) - antenna.peakDbi, false) + ",\r\n";
  };
  cut("AZ", antenna.azimuth);
  cut("EL", antenna.elevation);
  return text + "ENDFIL:,EOF\r\n";
}

std::string writeFfTab(const TestAntenna& antenna, const WriteOptions& options) {
  const bool c = options.decimalComma;
  const double s = step(options, 2.0);
  const int n = int(std::lround(360.0 / s));
  std::string text = " " + antenna.title + "\r\n\r\n Frequency = " + number(antenna.frequencyMHz, c) +
                     " MHz\r\n\r\n Azimuth Pattern    Elevation angle = 0 deg\r\n\r\n"
                     "   Deg    V dB    H dB  Tot dB   V Pha   H Pha\r\n";
  char row[160];
  auto addRow = [&](double deg, double total) {
    std::snprintf(row, sizeof row, "%6s %7s %7s %7s %7s %7s\r\n", angle(deg).c_str(), number(-99.99, c).c_str(),
                  number(total, c).c_str(), number(total, c).c_str(), number(0.0, c).c_str(), number(45.5, c).c_str());
    text += row;
  };
  // NEC's azimuth counts counter-clockwise.
  for (int i = 0; i < n; ++i) addRow(i * s, antenna.azimuth(-i * s));
  text += "\r\n Elevation Pattern    Azimuth angle = 0 deg\r\n\r\n   Deg    V dB    H dB  Tot dB   V Pha   H Pha\r\n";
  // The elevation slice round the whole vertical circle, from below the rear horizon up.
  for (int i = -n / 2 + 1; i <= n / 2; ++i) addRow(i * s, antenna.elevation(i * s));
  // The length 3 keeps the NUL; built from the bare literal, the string would end before it.
  if (options.nulAtEnd) text += std::string("\r\n\0", 3);
  return text;
}

std::string writeMininecCsv(const TestAntenna& antenna, const WriteOptions& options) {
  const double s = step(options, 2.0);
  const int n = int(std::lround(360.0 / s));
  std::string text = antenna.title + "\r\nZENITH(DEG),AZIMUTH(DEG),VERT(dBi),HORI(dBi),TOTAL(dBi)\r\n";
  for (int i = 0; i < n; ++i)
    text += "90," + angle(i * s) + ",-999.00," + number(antenna.azimuth(-i * s), false) + "," +
            number(antenna.azimuth(-i * s), false) + "\r\n";
  // Zenith angle z lies at 90 - z above the forward horizon on the azimuth 0 side and at 90 + z on
  // the azimuth 180 side: 30 gives 60 and 120.
  for (int i = 0; i * s <= 180.0; ++i) {
    const double zenith = i * s;
    if (zenith == 90.0) continue;  // the horizon rows are in the azimuth cut
    text += angle(zenith) + ",0,-999.00," + number(antenna.elevation(90.0 - zenith), false) + "," +
            number(antenna.elevation(90.0 - zenith), false) + "\r\n";
    // At the zenith and straight below, both sides are the same direction, so it is written once.
    if (zenith > 0.0 && zenith < 180.0)
      text += angle(zenith) + ",180,-999.00," + number(antenna.elevation(90.0 + zenith), false) + "," +
              number(antenna.elevation(90.0 + zenith), false) + "\r\n";
  }
  return text;
}

std::string writeMeasurement(const TestAntenna& antenna, const WriteOptions& options) {
  const double s = step(options, 2.0);
  const int n = int(std::lround(360.0 / s));
  // A semicolon separator brings the decimal comma with it; options.decimalComma is not read here.
  const bool c = options.separator == ";";
  const std::string& sep = options.separator;
  std::string text = options.header ? "# rotator run, written from a layout\r\nBearing (deg)" + sep + "Level (dBm)\r\n"
                                    : std::string();
  // Received levels: the gain less 50 dB of path.
  std::vector<int> order(std::size_t(n) + (options.shuffled ? 1 : 0));
  // A shuffled run has one index more, n, whose angle 360 repeats 0.
  for (int i = 0; i < int(order.size()); ++i) order[std::size_t(i)] = i;
  // Swaps only move entries, so each index stays in exactly once, and the fixed multiplier gives
  // the same order on every run.
  if (options.shuffled)
    for (std::size_t i = 0; i < order.size(); ++i) std::swap(order[i], order[(i * 7919) % order.size()]);
  for (int i : order) text += angle(i * s) + sep + number(antenna.azimuth(i * s) - 50.0, c) + "\r\n";
  if (options.shuffled) text += angle(10 * s) + sep + number(antenna.azimuth(10 * s) - 50.0, c) + "\r\n";
  // The elevation sweep round the whole vertical circle, -180 (the rear horizon) repeated at 180.
  if (options.elevationSweep) {
    text += "Elevation (deg)" + sep + "Level (dBm)\r\n";
    for (int i = -n / 2; i <= n / 2; ++i)
      text += angle(i * s) + sep + number(antenna.elevation(i * s) - 50.0, c) + "\r\n";
  }
  return text;
}

}  // namespace lobeview::testing
