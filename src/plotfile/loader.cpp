// The plot-file loader: from the name the user typed to a loaded AntennaPlot, or the reason why not.
//
// A reply leads to a file by the name rules of plot_file_name.h; the file is read whole into memory and parsed by
// parsePlotFile, which is pure and works on a copy, so that a file that fails half way leaves nothing of itself in
// the record. The loader only returns what happened: the layer that owns the run says "File not found" or "Error in
// plot file" and decides whether to ask again or to end the run.
#include "plotfile/loader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "base/code_page_437.h"
#include "plotfile/text_reader.h"

namespace lobeview {

namespace {

constexpr float kNoPeakYet = -9999.0f;  // below any gain a plot file holds
constexpr double kGainFloorDb = -100.0;
// A plot file is a few kilobytes. Its lines have no length limit, but a file is read whole, so a larger one than
// this (a sparse file of a terabyte, a disk image given by mistake) is a read failure rather than all the memory
// there is. Loading takes about three times the file's size at its peak.
constexpr off_t kLargestPlotFile = off_t(256) << 20;

std::string ordinal(int n) {
  const int lastTwo = n % 100;
  const int last = n % 10;
  const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                       : last == 1                      ? "st"
                       : last == 2                      ? "nd"
                       : last == 3                      ? "rd"
                                                        : "th";
  return std::to_string(n) + suffix;
}

// A value's text as it can be shown on a terminal: control codes as their glyphs, at most 40 characters.
std::string shownValueText(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string shown;
  for (const char c : text.substr(0, kLongest)) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127)
      shown += c;
    else
      shown += cp437ToUtf8(code);
  }
  if (text.size() > kLongest) shown += "...";
  return shown;
}

// Runs one read of the file, and when it fails says where and what was expected there.
template <typename Describe, typename Read>
auto expecting(const TextReader& reader, Describe what, Read read) {
  try {
    return read();
  } catch (PlotFileError& error) {
    error.line = reader.lineAt(error.position);
    if (error.kind == PlotFileError::Kind::outOfRange)
      error.cause = "value out of range: " + shownValueText(error.detail);
    else
      error.cause = "end of file where " + what() + " was expected";
    throw;
  }
}

void readHeaderLine(TextReader& reader, int number, std::string& line) {
  expecting(
      reader, [&] { return "header line " + std::to_string(number); }, [&] { reader.readLine(line); });
}

// A header line written in UTF-8 is turned into the screen's code page; any other is code page 437 already.
void headerForScreen(std::string& line) {
  if (isUtf8Text(line)) line = utf8TextToCp437(line);
}

// Reads one cut of 91 values, finds its peak and re-expresses every gain relative to it, never below -100 dB.
// The first of several equal maxima is the peak (the comparison is strict). A cut with no value above -9999 has no
// peak index: its peak stays at -9999 and it is labelled "Maximum", since no gain is known to lie forward.
void readCut(TextReader& reader, const char* cut, GainCut& gain, float& peakDb, std::string& peakLabel) {
  for (int i = 1; i <= kCutPoints;) {
    // Runs of plain values in one go; any other value, and the end of the text, one at a time.
    i += int(reader.readPlainValues(&gain[std::size_t(i)], std::size_t(kCutPoints + 1 - i)));
    if (i > kCutPoints) break;
    gain[i] = expecting(
        reader, [&] { return "the " + ordinal(i) + " " + cut + " value"; }, [&] { return reader.readValue(); });
    ++i;
  }
  peakDb = kNoPeakYet;
  int peakIndex = 0;
  for (int i = 1; i <= kCutPoints; ++i) {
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

// Reads the whole file into parsed, which holds on entry what a missing elevation block keeps.
void parseInto(std::string_view contents, AntennaPlot& parsed) {
  TextReader reader(contents);
  readHeaderLine(reader, 1, parsed.headerLine1);
  readHeaderLine(reader, 2, parsed.headerLine2);
  readHeaderLine(reader, 3, parsed.headerLine3);
  parsed.headerLine3.erase(0, parsed.headerLine3.find_first_not_of(' '));  // blanks only: tabs stay
  readHeaderLine(reader, 4, parsed.headerLine4);
  readCut(reader, "azimuth", parsed.azimuthGain, parsed.azimuthPeakDb, parsed.azimuthPeakLabel);
  if (reader.atEnd()) {
    parsed.elevationHeader.clear();
  } else {
    reader.readLine(parsed.elevationHeader);
    readCut(reader, "elevation", parsed.elevationGain, parsed.elevationPeakDb, parsed.elevationPeakLabel);
  }
  // Whatever follows the 91st elevation value is never read.
}

}  // namespace

void parsePlotFile(std::string_view contents, AntennaPlot& plot) {
  AntennaPlot parsed = plot;  // a missing elevation block keeps the record's elevation cut, peak and label
  parseInto(contents, parsed);
  plot = std::move(parsed);
}

void parseFreshPlotFile(std::string_view contents, AntennaPlot& plot) {
  plot = AntennaPlot{};
  parseInto(contents, plot);
}

void readOpenedFile(const OpenedPlotFile& file, std::string& contents) {
  // The size bounds the read, so a file that grows while it is read cannot keep the loader busy.
  if (file.size() > kLargestPlotFile)
    throw PlotFileError{PlotFileError::Kind::file, 0, {}, 0, "larger than any plot file (over 256 MiB)"};
  contents.assign(static_cast<std::size_t>(file.size()), '\0');
  std::size_t got = 0;
  while (got < contents.size()) {
    const ssize_t n = ::read(file.fd(), contents.data() + got, contents.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PlotFileError{PlotFileError::Kind::file, 0, {}, 0, std::string("cannot be read: ") + std::strerror(errno)};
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

std::string describeLoadFailure(const LoadFailure& failure) {
  std::string text = failure.fileName + ":";
  if (failure.line > 0) text += std::to_string(failure.line) + ":";
  return text + " " + failure.cause;
}

LoadResult loadPlotFile(PlotFileFinder& finder, std::string_view reply, AntennaPlot& plot, HeaderText headers) {
  return loadFoundPlotFile(finder, finder.find(reply), plot, headers);
}

LoadResult loadFoundPlotFile(PlotFileFinder& finder, PlotFileFinder::Result found, AntennaPlot& plot,
                             HeaderText headers) {
  LoadScratch scratch;
  scratch.plot = plot;  // a missing elevation block keeps the record's elevation cut, peak and label
  LoadResult result = loadFoundPlotFile(finder, std::move(found), scratch, headers);
  if (result.outcome == LoadOutcome::loaded) plot = std::move(scratch.plot);
  return result;
}

LoadResult loadFoundPlotFile(PlotFileFinder& finder, PlotFileFinder::Result found, LoadScratch& scratch,
                             HeaderText headers) {
  LoadResult result;
  result.quietExit = found.quietExit;
  if (!found.file.isOpen()) return result;
  result.fileName = found.file.fileName();
  auto fail = [&](std::size_t line, std::string cause) {
    result.outcome = LoadOutcome::unreadable;
    result.failure = {result.fileName, line, std::move(cause)};
    return result;
  };

#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
  std::vector<float> circle;           // the file's full azimuth circle, where the converted kind gives one
  std::vector<float> elevationCircle;  // and its full elevation circle
  auto takeCircles = [&] {
    if (finder.convertedInput.takeFullAzimuth) circle = finder.convertedInput.takeFullAzimuth();
    if (finder.convertedInput.takeFullElevation) elevationCircle = finder.convertedInput.takeFullElevation();
  };
#endif
  try {
    std::string& contents = scratch.contents;
    std::string_view whole;  // the file as it was read at the open, where it was
    std::string why;
#if !defined(__EMSCRIPTEN__)
    if (found.converted && found.file.size() > kLargestPlotFile && finder.convertedInput.convertLarge) {
      // A nec2c output larger than any plot file streams through its reader, as --from-nec and --report read it.
      std::optional<std::string> text = finder.convertedInput.convertLarge(result.fileName, found.file.fd(), why);
      if (!text) return fail(0, why);
      contents = std::move(*text);
    } else if (std::optional<std::string> text =
                   found.converted && finder.convertedInput.convertStreamed
                       ? finder.convertedInput.convertStreamed(result.fileName, found.file.fd())
                       : std::nullopt) {
      contents = std::move(*text);
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
      takeCircles();
#endif
    } else if (!found.converted && found.file.whole().data() != nullptr) {
      whole = found.file.whole();  // read at the open
    } else
#endif
    {
      readOpenedFile(found.file, contents);
      if (found.converted) {
        // Another kind of file (nec2c output), turned into a plot file's text in memory and read as that.
        std::optional<std::string> text = finder.convertedInput.convert(result.fileName, contents, why);
        if (!text) return fail(0, why);
        contents = std::move(*text);
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)  // the web page's module draws no full circles
        takeCircles();
#endif
      }
    }
    AntennaPlot& loaded = scratch.plot;
    parseInto(whole.data() != nullptr ? whole : std::string_view(contents), loaded);
    if (headers == HeaderText::screen) {
      for (std::string* line : {&loaded.headerLine1, &loaded.headerLine2, &loaded.headerLine3, &loaded.headerLine4,
                                &loaded.elevationHeader})
        headerForScreen(*line);
    }
  } catch (const PlotFileError& error) {
    return fail(error.line, error.cause);
  } catch (const std::bad_alloc&) {
    // A file within the size bound that still does not fit in memory.
    return fail(0, "out of memory");
  }
  result.outcome = LoadOutcome::loaded;
#if !defined(LOBEVIEW_NO_FULL_CIRCLE)
  finder.lastFullAzimuth = std::move(circle);
  finder.lastFullElevation = std::move(elevationCircle);
#endif
  return result;
}

}  // namespace lobeview
