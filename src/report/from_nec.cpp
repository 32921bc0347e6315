// The conversion mode: an nec2c output file in, a plot file the viewer loads out.
//
// The output is read a piece at a time, keeping only the pattern sets the conversion takes (the one converted and
// the last, for the advice about a sweep; with --all-frequencies the first of each frequency), so that a sweep of
// hundreds of frequencies costs the memory of one. Its tables are turned into a plot file's text, which is written
// atomically, by default under the name the viewer derives from the output's own name ("yagi.out" gives
// "yagi.plt", so that "lobeview yagi" shows it), or to standard output for "--output=-", and read back through the
// viewer's loader before it is renamed into place. A sweep can be written as one plot file per frequency. Every
// message goes to err, prefixed with the name it is about; names are shown with their control characters escaped.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "base/atomic_file.h"
#include "base/terminal_text.h"
#include "import/nec_import.h"
#include "import/nec_recognition.h"
#include "plotfile/loader.h"
#include "plotfile/text_reader.h"
#include "report/report.h"

namespace lobeview {

namespace {

// The viewer opens nothing but plot files: a name given without the extension gets it.
std::string withPlotExtension(const std::string& name) { return hasPlotExtension(name) ? name : name + ".plt"; }

// What the viewer would make of the file, read from the disk before anyone can see it under its name.
bool loadsInTheViewer(const std::string& temporary, const std::string& shownTarget, std::string& why) {
  try {
    std::string contents;
    AntennaPlot plot;
    if (readPlotFile(temporary, contents)) {
      parsePlotFile(contents, plot);
      return true;
    }
  } catch (const PlotFileError&) {
  }
  why = shownTarget + ": the converted file would not load (Error in plot file)";
  return false;
}

// The same for the text of a file of a batch, before it is written.
bool textLoadsInTheViewer(const std::string& text, const std::string& shownTarget, std::string& why) {
  try {
    AntennaPlot plot;
    parsePlotFile(text, plot);
    return true;
  } catch (const PlotFileError&) {
  }
  why = shownTarget + ": the converted file would not load (Error in plot file)";
  return false;
}

// source: the NEC output's device and inode, so that the output under another spelling ("./yagi.out", a hard
// link) is never written over.
bool isTheNecOutput(const std::string& necOutput, const struct stat& source, const std::string& target,
                    std::ostream& err) {
  struct stat existing {};
  if (target == necOutput || (::stat(target.c_str(), &existing) == 0 && existing.st_dev == source.st_dev &&
                              existing.st_ino == source.st_ino)) {
    err << terminalText(target) << ": is the NEC output itself; nothing written\n";
    return true;
  }
  return false;
}

// What became of a write, said; true when the file was written.
bool sayWritten(WriteResult result, const std::string& target, const std::string& error, std::ostream& out,
                std::ostream& err) {
  const std::string shown = terminalText(target);
  switch (result) {
    case WriteResult::written:
      out << "Wrote " << shown << '\n';
      return true;
    case WriteResult::exists:
      err << shown << ": exists already (--force replaces it); nothing written\n";
      return false;
    case WriteResult::notRegularFile:
      err << shown << ": exists and is not a regular file; nothing written\n";
      return false;
    case WriteResult::failed:
      break;
  }
  err << terminalText(error) << "; nothing written\n";
  return false;
}

bool writePlot(const std::string& necOutput, const struct stat& source, const std::string& target,
               const std::string& text, bool force, std::ostream& out, std::ostream& err) {
  if (isTheNecOutput(necOutput, source, target, err)) return false;
  const std::string shown = terminalText(target);
  std::string error;
  const auto loads = [&](const std::string& temporary, std::string& why) {
    return loadsInTheViewer(temporary, shown, why);
  };
  return sayWritten(writeFileAtomically(target, text, force, error, loads), target, error, out, err);
}

constexpr std::size_t kHeadBytes = 64 * 1024;  // what tells a deck from an output: its first lines

enum class ReadOutcome { read, cannotOpen, cannotRead };

// Reads the output through the parser, keeping its first bytes in head. The open never blocks (a FIFO or a
// device is no output file).
ReadOutcome readNecOutput(const std::string& path, NecOutputParser& parser, std::string& head, struct stat& identity) {
  if (path.find('\0') != std::string::npos) return ReadOutcome::cannotOpen;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ReadOutcome::cannotOpen;
  ReadOutcome outcome = ReadOutcome::read;
  if (::fstat(fd, &identity) != 0 || !S_ISREG(identity.st_mode)) {
    outcome = ReadOutcome::cannotOpen;
  } else {
    std::string buffer;
    if (!feedNecFile(fd, parser, head, kHeadBytes, buffer)) outcome = ReadOutcome::cannotRead;
  }
  ::close(fd);
  return outcome;
}

// The first set of each frequency, and the first set when none states one.
NecKeepSet keepEachFrequency() {
  return [seen = std::set<double>(), unstated = false](const NecPatternSet& set) mutable {
    if (set.frequencyMHz) return seen.insert(*set.frequencyMHz).second ? NecKeep::yes : NecKeep::no;
    if (unstated) return NecKeep::no;
    unstated = true;
    return NecKeep::yes;
  };
}

int convertAndWrite(const FromNecOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& name = options.necOutput;
  const std::string shownName = terminalText(name);
  NecOutputParser parser(options.allFrequencies ? keepEachFrequency() : keepTheConverted(options.cuts.frequencyMHz),
                         true);
  std::string head;
  struct stat source {};
  switch (readNecOutput(name, parser, head, source)) {
    case ReadOutcome::read:
      break;
    case ReadOutcome::cannotOpen:
      err << shownName << ": cannot be opened\n";
      return 1;
    case ReadOutcome::cannotRead:
      err << shownName << ": cannot be read\n";
      return 1;
  }
  if (isNecInputDeck(head)) {
    err << shownName << " is a NEC input deck: run nec2c -i " << shownName << " -o "
        << terminalText(necOutputNameFor(name)) << " first\n";
    return 1;
  }
  const NecOutput output = parser.finish();
  if (const std::optional<std::string> stopped = necStoppedEarly(output, head)) {
    err << shownName << ": " << terminalText(*stopped) << '\n';
    return 1;
  }

  if (options.allFrequencies) {
    if (options.output == "-") {
      err << "--all-frequencies writes one file per frequency, not standard output; nothing written\n";
      return 1;
    }
    std::string base = options.output.empty() ? plotFileNameOf(name) : options.output;
    if (hasPlotExtension(base)) base.resize(base.size() - 4);
    const std::vector<double>& frequencies = output.frequencies;
    int status = frequencies.empty() ? 1 : 0;
    if (frequencies.empty()) {
      const NecConversion conversion = convertNecOutput(output, options.cuts);
      err << shownName << ": " << (conversion.converted ? "no frequency stated" : terminalText(conversion.error))
          << "; nothing written\n";
    }
    // Every file is written first and synced with the others, then each is renamed into place: one wait for the
    // disk, not one a frequency. Each file's text is tried in the viewer's reader before it is written.
    // What the frequencies have to say goes out at once after them, not a line at a time unbuffered.
    AtomicFileBatch batch;
    std::ostringstream said;
    convertEachFrequency(output, options.cuts, [&](double mhz, const NecConversion& conversion) {
      const std::string at = shownName + " at " + frequencyText(mhz) + ": ";
      for (const NecNote& note : conversion.notes) said << at << terminalText(note.text) << '\n';
      if (!conversion.converted) {
        said << at << terminalText(conversion.error) << "; nothing written\n";
        status = 1;
        return;
      }
      const std::string target = base + "_" + frequencyNameText(mhz) + ".plt";
      std::string error;
      if (isTheNecOutput(name, source, target, said)) {
        status = 1;
      } else if (!textLoadsInTheViewer(conversion.plotText, terminalText(target), error)) {
        said << terminalText(error) << "; nothing written\n";
        status = 1;
      } else if (const WriteResult added = batch.add(target, conversion.plotText, options.force, error);
                 added != WriteResult::written) {
        sayWritten(added, target, error, out, said);
        status = 1;
      }
    });
    err << said.str();
    batch.commit([&](const std::string& target, WriteResult result, const std::string& error) {
      if (!sayWritten(result, target, error, out, err)) status = 1;
    });
    return status;
  }

  const NecConversion conversion = convertNecOutput(output, options.cuts);
  for (const NecNote& note : conversion.notes) err << shownName << ": " << terminalText(note.text) << '\n';
  if (!conversion.converted) {
    err << shownName << (conversion.errorLine > 0 ? ":" + std::to_string(conversion.errorLine) : "") << ": "
        << terminalText(conversion.error) << "; nothing written\n";
    return 1;
  }

  // "-" is standard output, for a pipe: the plot text and nothing else goes there.
  if (options.output == "-") {
    out.write(conversion.plotText.data(), std::streamsize(conversion.plotText.size()));
    out.flush();
    return out ? 0 : 1;  // the program says what standard output could not take, for every mode alike
  }
  const std::string target = options.output.empty() ? plotFileNameOf(name) : withPlotExtension(options.output);
  return writePlot(name, source, target, conversion.plotText, options.force, out, err) ? 0 : 1;
}

}  // namespace

// "14050kHz", "3525.5kHz": the frequency in kHz with the decimals it has; one below 1 kHz or of 10 THz and more in
// MHz as nec2c writes it, "1.0000E+300MHz".
std::string frequencyNameText(double mhz) {
  char text[64];
  if (!(mhz >= 1e-3 && mhz < 1e7)) {
    std::snprintf(text, sizeof text, "%.4EMHz", mhz);
    return text;
  }
  std::snprintf(text, sizeof text, "%.3f", mhz * 1000.0);
  std::string kHz = text;
  kHz.erase(kHz.find_last_not_of('0') + 1);
  if (kHz.back() == '.') kHz.pop_back();
  return kHz + "kHz";
}

int runFromNec(const FromNecOptions& options, std::ostream& out, std::ostream& err) {
  try {
    return convertAndWrite(options, out, err);
  } catch (const std::bad_alloc&) {
    err << terminalText(options.necOutput) << ": not enough memory to convert it; nothing written\n";
    return 1;
  }
}

}  // namespace lobeview
