// The plot-file loader: from the name the user typed to a loaded working AntennaPlot.
//
// A reply becomes a file name (its base name plus ".plt"); the file is opened only when it is a regular file, read
// whole into memory, and parsed by parsePlotFile, which is pure and works on a copy, so that a file that fails half
// way leaves nothing of itself in the working record. A file that cannot be opened is "File not found" and the
// caller asks again; a file that fails once it is open ends the run with "Error in plot file" and exit status 1.
#include "plotfile/loader.h"

#include <unistd.h>

#include <cerrno>
#include <new>

#include "control/startup.h"
#include "control/viewer.h"
#include "plotfile/text_reader.h"

namespace lobeview {

namespace {

constexpr float kNoPeakYet = -9999.0f;  // below any gain a plot file holds
constexpr double kGainFloorDb = -100.0;
// A plot file is a few kilobytes. Its lines have no length limit, but a file is read whole, so a larger one than
// this (a sparse file of a terabyte, a disk image given by mistake) is a read failure rather than all the memory
// there is. Loading takes about three times the file's size at its peak.
constexpr off_t kLargestPlotFile = off_t(256) << 20;

// Reads one cut of 91 values, finds its peak and re-expresses every gain relative to it, never below -100 dB.
// The first of several equal maxima is the peak (the comparison is strict). A cut with no value above -9999 has no
// peak index: its peak stays at -9999 and it is labelled "Maximum", since no gain is known to lie forward.
void readCut(TextReader& reader, GainCut& gain, float& peakDb, std::string& peakLabel) {
  peakDb = kNoPeakYet;
  int peakIndex = 0;
  for (int i = 1; i <= kCutPoints; ++i) {
    gain[i] = reader.readValue();
    if (gain[i] > peakDb) {
      peakDb = gain[i];
      peakIndex = i;
    }
  }
  peakLabel = peakIndex == 1 ? "Forward" : "Maximum";
  for (int i = 1; i <= kCutPoints; ++i) {
    const double relative = double(gain[i]) - double(peakDb);
    // The floor is applied in double, before the rounding, so that no out-of-range double is ever narrowed.
    gain[i] = relative < kGainFloorDb ? static_cast<float>(kGainFloorDb) : static_cast<float>(relative);
  }
}

[[noreturn]] void failReading(Viewer& v) {
  restoreTextScreen(v);
  v.surface.setTextColour(15);
  v.surface.printText("Error in plot file", true);
  v.surface.printText(" ", true);
  v.surface.setTextColour(7);
  // A file that could not be read is a failed run, not a successful one.
  endWithBanner(v, 1);
}

}  // namespace

void parsePlotFile(std::string_view contents, AntennaPlot& plot) {
  AntennaPlot parsed = plot;  // a missing elevation block keeps the record's elevation cut, peak and label
  TextReader reader(contents);
  parsed.headerLine1 = reader.readLine();
  parsed.headerLine2 = reader.readLine();
  parsed.headerLine3 = reader.readLine();
  parsed.headerLine3.erase(0, parsed.headerLine3.find_first_not_of(' '));  // blanks only: tabs stay
  parsed.headerLine4 = reader.readLine();
  readCut(reader, parsed.azimuthGain, parsed.azimuthPeakDb, parsed.azimuthPeakLabel);
  if (reader.atEnd()) {
    parsed.elevationHeader.clear();
  } else {
    parsed.elevationHeader = reader.readLine();
    readCut(reader, parsed.elevationGain, parsed.elevationPeakDb, parsed.elevationPeakLabel);
  }
  // Whatever follows the 91st elevation value is never read.
  plot = std::move(parsed);
}

void readOpenedFile(const OpenedPlotFile& file, std::string& contents) {
  // The size bounds the read, so a file that grows while it is read cannot keep the loader busy.
  if (file.size() > kLargestPlotFile) throw PlotFileError{};
  contents.assign(static_cast<std::size_t>(file.size()), '\0');
  std::size_t got = 0;
  while (got < contents.size()) {
    const ssize_t n = ::read(file.fd(), contents.data() + got, contents.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PlotFileError{};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  contents.resize(got);
}

bool readPlotFile(const std::string& fileName, std::string& contents) {
  PlotFileFinder finder;
  const OpenedPlotFile file = finder.openWithCaseFallback(fileName);
  if (!file.isOpen()) return false;
  readOpenedFile(file, contents);
  return true;
}

LoadResult loadPlotFile(Viewer& v, std::string_view reply) {
  PlotFileFinder::Result found = v.finder.find(reply);
  if (found.quietExit) v.view.quietExit = 1;  // also when the file then cannot be opened
  if (!found.file.isOpen()) {
    v.surface.printText("File not found", true);
    return LoadResult::notFound;
  }

  std::string contents;
  try {
    readOpenedFile(found.file, contents);
  } catch (const PlotFileError&) {
    failReading(v);
  } catch (const std::bad_alloc&) {
    failReading(v);  // a file within the bound that still does not fit in memory
  }
  AntennaPlot loaded = v.working;
  try {
    parsePlotFile(contents, loaded);
  } catch (const PlotFileError&) {
    failReading(v);
  } catch (const std::bad_alloc&) {
    failReading(v);
  }
  v.working = std::move(loaded);
  v.loadedFileName = found.file.fileName();
  return LoadResult::loaded;
}

}  // namespace lobeview
