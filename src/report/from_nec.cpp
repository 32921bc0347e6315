// The conversion mode: an nec2c output file (--from-nec) or a pattern file of any format the viewer opens
// (--convert) in, a plot file the viewer loads out.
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
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "base/terminal_text.h"
#include "import/nec_import.h"
#include "import/nec_recognition.h"
#include "import/pattern_input.h"
#include "import/pattern_source.h"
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
// missing, where given: set when nothing is at target (its name leads nowhere).
bool isTheNecOutput(const std::string& necOutput, const struct stat& source, const std::string& target,
                    std::ostream& err, const char* what = "the NEC output", bool* missing = nullptr) {
  struct stat existing {};
  const bool found = ::stat(target.c_str(), &existing) == 0;
  if (missing != nullptr) *missing = !found && errno == ENOENT;
  if (target == necOutput || (found && existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)) {
    err << terminalText(target) << ": is " << what << " itself; nothing written\n";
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
               const std::string& text, bool force, std::ostream& out, std::ostream& err,
               const char* what = "the NEC output") {
  if (isTheNecOutput(necOutput, source, target, err, what)) return false;
  const std::string shown = terminalText(target);
  std::string error;
  const auto loads = [&](const std::string& temporary, std::string& why) {
    return loadsInTheViewer(temporary, shown, why);
  };
  return sayWritten(writeFileAtomically(target, text, force, error, loads), target, error, out, err);
}

// One file of a batch (a frequency of a sweep): tried in the viewer's reader and added to the batch; false (said on
// said) when it cannot be.
bool addToBatch(const std::string& input, const struct stat& source, const std::string& target, const std::string& text,
                bool force, AtomicFileBatch& batch, std::ostream& out, std::ostream& said,
                const char* what = "the NEC output") {
  std::string error;
  bool missing = false;  // nothing at target: the batch need not look again
  if (isTheNecOutput(input, source, target, said, what, &missing)) return false;
  if (!textLoadsInTheViewer(text, terminalText(target), error)) {
    said << terminalText(error) << "; nothing written\n";
    return false;
  }
  if (const WriteResult added = batch.add(target, text, force, error, missing); added != WriteResult::written) {
    sayWritten(added, target, error, out, said);
    return false;
  }
  return true;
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

// The files of a sweep, made on a thread of their own while the output is read on: making 2,000 files is as much
// work as reading their output, and the run has two processors. Each frequency's first set is converted alone as it
// closes (as the report's stream does), tried in the viewer's reader and added to a batch of its own, unnamed until
// the commit. Its text is kept, so that the whole road's conversion of the same frequency can vouch for it: where
// any frequency's file would differ (or the stream cannot stand), the batch goes, and nothing of it with it.
class SweepFileMaker {
 public:
  struct Made {
    double mhz = 0;
    bool converted = false;
    bool added = false;
    std::string target;
    std::string text;  // the plot text written
    std::string said;  // why the file was not added
  };

  SweepFileMaker(const std::string& input, const struct stat& source, const std::string& base,
                 const NecCutOptions& cuts, bool force)
      : input_(input), source_(source), base_(base), cuts_(cuts), force_(force), maker_([this] { make(); }) {}
  ~SweepFileMaker() { end(); }
  SweepFileMaker(const SweepFileMaker&) = delete;
  SweepFileMaker& operator=(const SweepFileMaker&) = delete;

  // The parser's closed sets: the first of each frequency (the stated ones) goes to the making thread.
  void closed(const NecOutput& soFar, const NecPatternSet& set) {
    if (!set.frequencyMHz || soFar.frequencies.size() == handed_) return;
    handed_ = soFar.frequencies.size();
    reading_.push_back(outputOfFrequencysFirstSet(soFar, set));
    if (reading_.size() == kBatch) handOver();
  }
  // After the last set: every file made (or the making given up); then made() and batch() are the caller's.
  // After the last set: the making thread makes the files still waiting, then puts the batch on the disk (its one
  // barrier) while this one converts the whole output to vouch for them.
  void readingEnded() {
    if (ended_) return;
    handOver();
    {
      const std::lock_guard<std::mutex> held(lock_);
      ended_ = true;
    }
    changed_.notify_all();
  }
  // Every file made and on the disk (or the making given up); then made() and batch() are the caller's.
  void end() {
    if (!maker_.joinable()) return;
    readingEnded();
    maker_.join();
  }
  std::size_t handed() const { return handed_; }
  bool stands() const { return stands_; }
  std::vector<Made>& made() { return made_; }
  AtomicFileBatch& batch() { return batch_; }

 private:
  static constexpr std::size_t kBatch = 16;  // a thread woken for each set would cost more than its file
  static constexpr std::size_t kFilesAhead = 4096;

  void handOver() {
    if (reading_.empty()) return;
    {
      const std::lock_guard<std::mutex> held(lock_);
      for (NecOutput& one : reading_) waiting_.push_back(std::move(one));
    }
    reading_.clear();
    changed_.notify_all();
  }

  void make() {
    std::vector<NecOutput> taken;
    for (;;) {
      {
        std::unique_lock<std::mutex> held(lock_);
        changed_.wait(held, [&] { return !waiting_.empty() || ended_; });
        if (waiting_.empty()) break;
        taken.swap(waiting_);
      }
      try {
        for (NecOutput& one : taken) {
          if (!stands_) break;
          Made& file = made_.emplace_back();
          file.mhz = one.frequencies.front();
          NecCutOptions at = cuts_;
          at.frequencyMHz = file.mhz;
          NecConversion conversion = convertNecOutput(one, at);
          file.converted = conversion.converted;
          if (!file.converted) continue;
          file.target = base_ + "_" + frequencyNameText(file.mhz) + ".plt";
          file.text = std::move(conversion.plotText);
          std::ostringstream said;
          std::ostringstream unused;  // a file is only said to be written at the commit
          file.added = addToBatch(input_, source_, file.target, file.text, force_, batch_, unused, said);
          file.said = said.str();
        }
      } catch (const std::bad_alloc&) {
        stands_ = false;  // the whole road makes the files again, and says so where it cannot either
      }
      taken.clear();
    }
    try {
      if (stands_) batch_.sync();
    } catch (const std::bad_alloc&) {
      stands_ = false;
    }
  }

  const std::string& input_;
  const struct stat& source_;
  const std::string& base_;
  const NecCutOptions& cuts_;
  const bool force_;
  AtomicFileBatch batch_;  // made before the thread: its files' signals are held off there as well
  const bool roomMade_ = (batch_.makeRoomAhead(kFilesAhead), true);
  std::size_t handed_ = 0;
  std::vector<NecOutput> reading_;  // the reading thread's, until it goes over
  // Shared, under the lock.
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<NecOutput> waiting_;
  bool ended_ = false;
  // The making thread's, until it is joined.
  std::vector<Made> made_;
  bool stands_ = true;
  std::thread maker_;
};

// The file of another format than nec2c's, read whole (those formats are small: no more than a plot file may be).
constexpr std::size_t kLargestPatternFile = std::size_t(256) << 20;
enum class PatternRead { nec, read, cannotOpen, cannotRead, tooLarge };

// Reads a file given to --convert: its first bytes tell nec2c's files (left to the NEC road, which reads them a
// piece at a time however large), else the whole of it. The open never blocks.
PatternRead readPatternFile(const std::string& path, std::string& contents, struct stat& identity) {
  if (path.find('\0') != std::string::npos) return PatternRead::cannotOpen;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return PatternRead::cannotOpen;
  PatternRead outcome = PatternRead::read;
  if (::fstat(fd, &identity) != 0 || !S_ISREG(identity.st_mode)) outcome = PatternRead::cannotOpen;
  bool told = false;  // whether the head has been looked at
  char buffer[65536];
  while (outcome == PatternRead::read) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      outcome = PatternRead::cannotRead;
      break;
    }
    contents.append(buffer, std::size_t(n));
    if (!told && (n == 0 || contents.size() >= kPatternHeadBytes)) {
      told = true;
      if (isForeignInput(std::string_view(contents).substr(0, kPatternHeadBytes))) outcome = PatternRead::nec;
    }
    if (n == 0) break;
    if (contents.size() > kLargestPatternFile) outcome = PatternRead::tooLarge;
  }
  ::close(fd);
  return outcome;
}

// --convert of a file of another format: the plot file the viewer shows of it (the frequency and forward
// direction asked for), or one per frequency, written as --from-nec writes nec2c's.
int convertOtherFormat(const FromNecOptions& options, const std::string& contents, const struct stat& source,
                       std::ostream& out, std::ostream& err) {
  const std::string& name = options.necOutput;
  const std::string shownName = terminalText(name);
  constexpr const char* kWhat = "the pattern file";
  if (hasPlotExtension(name)) {
    err << shownName << ": is a plot file already; nothing written\n";
    return 1;
  }
  const std::optional<PatternFormat> format = recognisePattern(std::string_view(contents).substr(0, kImportHeadBytes));
  if (!format) {
    err << shownName << ": not a pattern file of a known format; nothing written\n";
    return 1;
  }
  const ImportOutcome read = readPattern(*format, contents);
  if (!read.source) {
    err << shownName << (read.errorLine > 0 ? ":" + std::to_string(read.errorLine) : "") << ": "
        << patternFormatName(*format) << ": " << terminalText(read.error) << "; nothing written\n";
    return 1;
  }
  if (options.cuts.elevationDeg)
    err << shownName << ": --elevation chooses among NEC output's cuts; the file's own azimuth cut is taken\n";
  std::vector<std::optional<float>> asked;
  if (!options.allFrequencies) {
    asked.push_back(options.cuts.frequencyMHz);
  } else {
    if (options.output == "-") {
      err << "--all-frequencies writes one file per frequency, not standard output; nothing written\n";
      return 1;
    }
    for (const ImportedPattern& pattern : read.source->patterns)
      if (pattern.frequencyMHz) asked.emplace_back(float(*pattern.frequencyMHz));
    if (asked.empty()) {
      err << shownName << ": no frequency stated; nothing written\n";
      return 1;
    }
  }
  std::string base = options.output.empty() ? plotFileNameOf(name) : options.output;
  if (hasPlotExtension(base)) base.resize(base.size() - 4);
  AtomicFileBatch batch;
  std::ostringstream said;
  int status = 0;
  bool first = true;
  for (const std::optional<float>& mhz : asked) {
    const ImportConversion conversion = convertImported(*read.source, mhz, options.cuts.forwardDeg);
    const std::string at = shownName + (options.allFrequencies ? " at " + frequencyText(*mhz) : "") + ": ";
    // What the reading found is said once, what each conversion found for each.
    for (const NecNote& note : conversion.notes)
      if (first || note.kind != NecNoteKind::reading) said << at << terminalText(note.text) << '\n';
    first = false;
    if (!conversion.error.empty()) {
      said << at << terminalText(conversion.error) << "; nothing written\n";
      status = 1;
      continue;
    }
    if (!options.allFrequencies) {
      err << said.str();
      if (options.output == "-") {
        out.write(conversion.plotText.data(), std::streamsize(conversion.plotText.size()));
        out.flush();
        return out ? 0 : 1;
      }
      const std::string target = options.output.empty() ? plotFileNameOf(name) : withPlotExtension(options.output);
      return writePlot(name, source, target, conversion.plotText, options.force, out, err, kWhat) ? 0 : 1;
    }
    if (!addToBatch(name, source, base + "_" + frequencyNameText(*mhz) + ".plt", conversion.plotText, options.force,
                    batch, out, said, kWhat))
      status = 1;
  }
  err << said.str();
  batch.commit([&](const std::string& target, WriteResult result, const std::string& error) {
    if (!sayWritten(result, target, error, out, err)) status = 1;
  });
  return status;
}

// The files made while the output was read, held against the whole road's conversion of every frequency (made
// here while the making thread is still at work): where each is the same (converted alike, the same text), what
// the frequencies have to say goes out in their order and the batch is committed (the status returned); else
// nothing is said or written (nullopt).
std::optional<int> commitMadeFiles(const NecOutput& output, const NecCutOptions& cuts, const std::string& shownName,
                                   SweepFileMaker& maker, std::ostream& out, std::ostream& err) {
  struct Whole {
    double mhz = 0;
    bool converted = false;
    std::string text;  // the plot text; without a conversion, what is said of it
    std::string said;  // the notes
  };
  std::vector<Whole> whole;
  whole.reserve(output.frequencies.size());
  convertEachFrequency(output, cuts, [&](double mhz, const NecConversion& conversion) {
    Whole& one = whole.emplace_back();
    one.mhz = mhz;
    one.converted = conversion.converted;
    const std::string at = shownName + " at " + frequencyText(mhz) + ": ";
    for (const NecNote& note : conversion.notes) one.said += at + terminalText(note.text) + '\n';
    one.text = conversion.converted ? conversion.plotText : at + terminalText(conversion.error) + "; nothing written\n";
  });
  maker.end();
  const std::vector<SweepFileMaker::Made>& made = maker.made();
  if (!maker.stands() || maker.handed() != output.frequencies.size() || made.size() != whole.size())
    return std::nullopt;
  std::string said;
  int status = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const Whole& one = whole[i];
    const SweepFileMaker::Made& file = made[i];
    if (file.mhz != one.mhz || file.converted != one.converted || (one.converted && file.text != one.text))
      return std::nullopt;
    said += one.said;
    said += one.converted ? file.said : one.text;
    if (!file.added) status = 1;
  }
  err << said;
  maker.batch().commit([&](const std::string& target, WriteResult result, const std::string& error) {
    if (!sayWritten(result, target, error, out, err)) status = 1;
  });
  return status;
}

int convertAndWrite(const FromNecOptions& options, std::ostream& out, std::ostream& err) {
  if (options.anyFormat) {
    std::string contents;
    struct stat source {};
    switch (readPatternFile(options.necOutput, contents, source)) {
      case PatternRead::nec:
        break;  // nec2c's road, below
      case PatternRead::read:
        return convertOtherFormat(options, contents, source, out, err);
      case PatternRead::cannotOpen:
        err << terminalText(options.necOutput) << ": cannot be opened\n";
        return 1;
      case PatternRead::cannotRead:
        err << terminalText(options.necOutput) << ": cannot be read\n";
        return 1;
      case PatternRead::tooLarge:
        err << terminalText(options.necOutput) << ": larger than any pattern file (over 256 MiB); nothing written\n";
        return 1;
    }
  }
  const std::string& name = options.necOutput;
  const std::string shownName = terminalText(name);
  NecOutputParser parser(options.allFrequencies ? keepEachFrequency() : keepTheConverted(options.cuts.frequencyMHz),
                         true);
  std::string head;
  struct stat source {};
  std::string base = options.output.empty() ? plotFileNameOf(name) : options.output;
  if (hasPlotExtension(base)) base.resize(base.size() - 4);
  std::optional<SweepFileMaker> maker;
  if (options.allFrequencies && options.output != "-") {
    maker.emplace(name, source, base, options.cuts, options.force);
    parser.onSetClosed([&](const NecOutput& soFar, NecPatternSet& set) { maker->closed(soFar, set); });
  }
  const ReadOutcome read = readNecOutput(name, parser, head, source);
  const NecOutput output = read == ReadOutcome::read ? parser.finish() : NecOutput{};  // the last set closes here
  if (maker) maker->readingEnded();
  switch (read) {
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
  if (const std::optional<std::string> stopped = necStoppedEarly(output, head)) {
    err << shownName << ": " << terminalText(*stopped) << '\n';
    return 1;
  }

  if (options.allFrequencies) {
    if (options.output == "-") {
      err << "--all-frequencies writes one file per frequency, not standard output; nothing written\n";
      return 1;
    }
    const std::vector<double>& frequencies = output.frequencies;
    if (maker && output.error.empty() && !frequencies.empty()) {
      if (const std::optional<int> status = commitMadeFiles(output, options.cuts, shownName, *maker, out, err))
        return *status;
    }
    maker.reset();  // the files made while reading, if any, go: the whole road makes them again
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
      if (!addToBatch(name, source, base + "_" + frequencyNameText(mhz) + ".plt", conversion.plotText, options.force,
                      batch, out, said))
        status = 1;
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
