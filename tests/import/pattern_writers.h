// Writers of the pattern formats for the tests: one antenna, given as its gain in dBi by direction, written in each
// layout as the format's own programs lay it out (angles in the format's own sense).
#pragma once

#include <functional>
#include <string>

namespace lobeview::testing {

// The antenna: azimuth gain (dBi) by bearing, clockwise from forward as seen from above; elevation gain (dBi) by
// the angle above the forward horizon, on over the zenith (90) to the rear horizon (180) and below (270).
struct TestAntenna {
  std::function<double(double)> azimuth;
  std::function<double(double)> elevation;
  double peakDbi = 0.0;  // the largest gain of both cuts
  double frequencyMHz = 0.0;
  std::string title;
};

// A lopsided antenna: its main lobe 30 degrees clockwise of forward, a back lobe 12 dB down, nulls to -35 dB.
TestAntenna lopsidedAntenna();

struct WriteOptions {
  bool decimalComma = false;
  bool gainInDbd = false;       // MSI: GAIN in dBd (else "dBi" follows)
  int antLines = 720;           // Radio Mobile: 360, 540 or 720
  bool nulAtEnd = false;        // FF Tab: CR LF and a NUL after the last line
  std::string separator = ",";  // measurements
  bool header = true;           // measurements
  bool shuffled = false;        // measurements: angles out of order, 360 repeating 0, one angle measured twice
  bool elevationSweep = false;  // measurements: the elevation sweep's rows after the azimuth's, -180..180
  double stepDeg = 0.0;         // 0: the format's usual step
};

std::string writePlanet(const TestAntenna& antenna, const WriteOptions& options = {});
std::string writeRadioMobile(const TestAntenna& antenna, const WriteOptions& options = {});
std::string writeNsma(const TestAntenna& antenna, const WriteOptions& options = {});
std::string writeFfTab(const TestAntenna& antenna, const WriteOptions& options = {});
std::string writeMininecCsv(const TestAntenna& antenna, const WriteOptions& options = {});
std::string writeMeasurement(const TestAntenna& antenna, const WriteOptions& options = {});

}  // namespace lobeview::testing
