#include "import/nec_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <set>
#include <utility>

#include "import/nec_recognition.h"
#include "plotfile/text_reader.h"

namespace lobeview {

namespace {

constexpr std::size_t kReadBytes = std::size_t(1) << 20;  // nec2c output is read a megabyte at a time

}  // namespace

void throwAtLine(bool converted, std::size_t errorLine, const std::string& error) {
  if (converted || errorLine == 0) return;
  PlotFileError failure;
  failure.kind = PlotFileError::Kind::file;
  failure.line = errorLine;
  failure.cause = error;
  throw failure;
}

bool feedNecFile(int fd, NecOutputParser& parser, std::string& head, std::size_t headBytes, std::string& buffer) {
  buffer.resize(kReadBytes);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    const std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
    if (head.size() < headBytes) head.append(piece.substr(0, headBytes - head.size()));
    parser.feed(piece);
  }
}

std::optional<std::string> necStoppedEarly(const NecOutput& output, std::string_view head) {
  if (output.setsSeen != 0 || !output.error.empty()) return std::nullopt;
  // The banner from the head, the last line nec2c wrote from the reader.
  const std::optional<std::string> stop = necStopLine(std::string(head) + "\n" + output.lastLine);
  if (!stop) return std::nullopt;
  // The program that wrote the listing by its banner: nec2c, NEC-2D or NEC-2.
  const std::string program = output.dialect == NecDialect::nec2c   ? "nec2c"
                              : output.dialect == NecDialect::nec2d ? "NEC-2D"
                                                                    : "NEC-2";
  return program + " stopped before a pattern was computed: " + *stop;
}

NecConversion convertNecText(std::string_view text, const NecCutOptions& cuts, NecOutput* parsed) {
  // Every set when the caller wants the parsed output; else only those the conversion takes.
  NecOutputParser parser(parsed ? NecKeepSet() : keepTheConverted(cuts.frequencyMHz), !parsed);
  parser.feed(text);
  NecOutput output = parser.finish();
  NecConversion conversion;
  if (std::optional<std::string> stopped = necStoppedEarly(output, text.substr(0, kNecBannerLookBytes)))
    conversion.error = std::move(*stopped);
  else
    conversion = convertNecOutput(output, cuts);
  if (parsed) *parsed = std::move(output);
  return conversion;
}

namespace {

#if !defined(__EMSCRIPTEN__)  // the web page's files are in memory
// A sweep as streamNecSweep reads it: every frequency's plot file, and the conversion of the one shown.
struct StreamedNecSweep {
  ConvertedSweep sweep;
  NecConversion shown;
  std::size_t frequencies = 0;  // of the output
};

// From this size on a nec2c output is a sweep worth streaming; a smaller one is read whole.
constexpr std::size_t kStreamedBytes = std::size_t(1) << 20;

// A sweep read a piece at a time from the file, each frequency's first set converted alone as it closes and let
// go: what the whole road (every set kept, then each frequency converted) gives, in a fraction of the memory, for
// the outputs where the two agree (at least two frequencies, each converting alone, the one shown among them). Any
// other output gives nothing and is left at its start, for the whole road.
std::optional<StreamedNecSweep> streamNecSweep(int fd, const NecCutOptions& cuts) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || status.st_size < off_t(kStreamedBytes)) return std::nullopt;
  std::string start(kNecBannerLookBytes, '\0');
  const ssize_t got = ::pread(fd, start.data(), start.size(), 0);
  if (got <= 0 || !isNecOutput(std::string_view(start.data(), std::size_t(got)))) return std::nullopt;
  NecOutputParser parser(keepOnlyTheNewest(), false);
  StreamedNecSweep streamed;
  ConvertedSweep& sweep = streamed.sweep;
  std::set<double> seen;
  bool stands = true;
  bool known = true;  // the impedance at every frequency
  std::optional<double> shownMHz;
  parser.onSetClosed([&](const NecOutput& soFar, NecPatternSet& set) {
    if (!stands || !set.frequencyMHz || !seen.insert(*set.frequencyMHz).second) return;
    const double mhz = *set.frequencyMHz;
    NecOutput one;
    one.dialect = soFar.dialect;
    one.firstComment = soFar.firstComment;
    one.setsSeen = 1;
    one.frequencies = {mhz};
    one.sets.push_back(std::move(set));
    NecCutOptions at = cuts;
    at.frequencyMHz = mhz;
    NecConversion conversion = convertNecOutput(one, at);
    if (!conversion.converted) {
      stands = false;
      return;
    }
    // The one shown: the first frequency, or the nearest to the one asked for within nec2c's five digits.
    bool shown = false;
    if (!cuts.frequencyMHz) {
      shown = sweep.plotTexts.empty();
    } else {
      const double asked = *cuts.frequencyMHz;
      shown = std::fabs(mhz - asked) <= 1e-4 * std::fabs(mhz) &&
              (!shownMHz || std::fabs(mhz - asked) < std::fabs(*shownMHz - asked));
    }
    sweep.frequenciesMHz.push_back(mhz);
    sweep.plotTexts.push_back(conversion.plotText);
    const auto& feed = conversion.pattern.frequencies.front().feedImpedanceOhm;
    sweep.impedanceOhms.emplace_back(feed ? feed->real() : 0.0, feed ? feed->imag() : 0.0);
    known = known && feed.has_value();
    // Each frequency's whole circles, as the whole road keeps them: a step then draws its own.
    sweep.fullAzimuthDbi.push_back(lopsidedCircle(conversion.pattern, conversion.notes));
    sweep.fullElevationDbi.push_back(lopsidedCircle(conversion.pattern, conversion.notes, true));
    if (shown) {
      shownMHz = mhz;
      sweep.shown = sweep.plotTexts.size() - 1;
      streamed.shown = std::move(conversion);
    }
  });
  std::string head, buffer;
  const bool read = feedNecFile(fd, parser, head, kNecBannerLookBytes, buffer);
  const NecOutput output = parser.finish();
  if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
  if (!read || !stands || !shownMHz || !output.error.empty() || output.frequencies.size() < 2 ||
      seen.size() != output.frequencies.size() || necStoppedEarly(output, head))
    return std::nullopt;
  if (!known) sweep.impedanceOhms.clear();
  streamed.frequencies = output.frequencies.size();
  return streamed;
}
#endif

// What the viewer says of a sweep it shows: it keeps every frequency and steps through them.
std::string shownSweepNote(const std::string& fileName, std::size_t frequencies, double shownMHz) {
  return fileName + ": patterns at " + std::to_string(frequencies) + " frequencies; showing " +
         frequencyText(shownMHz) + ": PgDn and PgUp step through the sweep";
}

// Every frequency of a sweep that converts, each as its plot file; shown is the one converted already.
void keepSweep(const NecOutput& output, const NecCutOptions& cuts, const std::string& fileName,
               const NecConversion& converted, ConvertedSweeps& sweeps) {
  ConvertedSweep sweep;
  NecCutOptions each = cuts;
  each.frequencyMHz.reset();
  bool known = true;  // the impedance at every frequency
  convertEachFrequency(output, each, [&](double mhz, const NecConversion& conversion) {
    if (!conversion.converted) return;
    if (conversion.frequencyMHz == converted.frequencyMHz) sweep.shown = sweep.plotTexts.size();
    sweep.frequenciesMHz.push_back(mhz);
    sweep.plotTexts.push_back(conversion.plotText);
    sweep.fullAzimuthDbi.push_back(lopsidedCircle(conversion.pattern, conversion.notes));
    sweep.fullElevationDbi.push_back(lopsidedCircle(conversion.pattern, conversion.notes, true));
    const auto& feed = conversion.pattern.frequencies.front().feedImpedanceOhm;
    sweep.impedanceOhms.emplace_back(feed ? feed->real() : 0.0, feed ? feed->imag() : 0.0);
    known = known && feed.has_value();
  });
  if (!known) sweep.impedanceOhms.clear();
  if (sweep.plotTexts.size() > 1) sweeps.byFile.emplace_back(fileName, std::move(sweep));
}

}  // namespace

std::vector<float> lopsidedCircle(const PatternRecord& pattern, const std::vector<NecNote>& notes, bool elevation) {
  if (pattern.frequencies.empty()) return {};
  const std::optional<PatternCut>& circle =
      elevation ? pattern.frequencies.front().fullElevation : pattern.frequencies.front().fullAzimuth;
  if (!circle) return {};
  const NecNoteKind said = elevation ? NecNoteKind::asymmetricElevation : NecNoteKind::asymmetric;
  for (const NecNote& note : notes)
    if (note.kind == said) return circle->gainDbi;
  return {};
}

ConvertedInput necConvertedInput(const NecCutOptions& cuts, std::function<void(const std::string&)> notes,
                                 NecDeckRunner runDeck) {
  ConvertedInput kind;
  auto sweeps = std::make_shared<ConvertedSweeps>();
  kind.sweeps = sweeps.get();
  auto circle = std::make_shared<std::vector<float>>();
  kind.takeFullAzimuth = [circle] { return std::exchange(*circle, {}); };
  auto elevationCircle = std::make_shared<std::vector<float>>();
  kind.takeFullElevation = [elevationCircle] { return std::exchange(*elevationCircle, {}); };
#if !defined(__EMSCRIPTEN__)
  // An output larger than any plot file (a long sweep) is read a piece at a time, keeping only the set converted.
  kind.convertLarge = [cuts, notes](const std::string& fileName, int fd,
                                    std::string& why) -> std::optional<std::string> {
    NecOutputParser parser(keepTheConverted(cuts.frequencyMHz), true);
    std::string head, buffer;
    if (::lseek(fd, 0, SEEK_SET) != 0 || !feedNecFile(fd, parser, head, kNecBannerLookBytes, buffer)) {
      why = "cannot be read";
      return std::nullopt;
    }
    if (!isNecOutput(head)) {
      why = "larger than any plot file (over 256 MiB)";  // only nec2c output is read that large
      return std::nullopt;
    }
    const NecOutput output = parser.finish();
    NecConversion conversion;
    if (std::optional<std::string> stopped = necStoppedEarly(output, head))
      conversion.error = std::move(*stopped);
    else
      conversion = convertNecOutput(output, cuts);
    for (const NecNote& note : conversion.notes)
      if (notes) notes(fileName + ": " + note.text);
    throwAtLine(conversion.converted, conversion.errorLine, conversion.error);
    if (!conversion.converted) {
      why = conversion.error;
      return std::nullopt;
    }
    return conversion.plotText;
  };
  // A long sweep streams: every frequency kept as its plot file, one set of the output held at a time.
  kind.convertStreamed = [cuts, notes, sweeps, circle, elevationCircle](const std::string& fileName,
                                                                        int fd) -> std::optional<std::string> {
    std::optional<StreamedNecSweep> streamed = streamNecSweep(fd, cuts);
    if (!streamed) return std::nullopt;
    // The notes the whole road gives: the sweep's first when it shows the first frequency, then the shown one's.
    if (notes && !cuts.frequencyMHz)
      notes(shownSweepNote(fileName, streamed->frequencies, streamed->sweep.frequenciesMHz[streamed->sweep.shown]));
    for (const NecNote& note : streamed->shown.notes)
      if (notes) notes(fileName + ": " + note.text);
    *circle = lopsidedCircle(streamed->shown.pattern, streamed->shown.notes);
    *elevationCircle = lopsidedCircle(streamed->shown.pattern, streamed->shown.notes, true);
    std::erase_if(sweeps->byFile, [&](const auto& entry) { return entry.first == fileName; });
    sweeps->byFile.emplace_back(fileName, std::move(streamed->sweep));
    return std::move(streamed->shown.plotText);
  };
#endif
  kind.headBytes = kNecBannerLookBytes;
  kind.recognise = [](std::string_view head) { return isForeignInput(head); };
  kind.convert = [cuts, notes = std::move(notes), runDeck = std::move(runDeck), sweeps, circle, elevationCircle](
                     const std::string& fileName, std::string_view contents,
                     std::string& why) -> std::optional<std::string> {
    circle->clear();
    elevationCircle->clear();
    std::optional<std::string> ranDeck;
    if (!isNecOutput(contents) && isNecInputDeck(contents)) {
      if (!runDeck) {
        why = necDeckAdvice(fileName);
        return std::nullopt;
      }
      NecDeckOutput ran = runDeck(contents);
      if (!ran.output) {
        const std::string output = necOutputNameFor(fileName);
        why = ran.notInstalled ? "a NEC input deck, and " + ran.why + "; or run nec2c -i " + fileName + " -o " +
                                     output + " elsewhere and open " + output
                               : std::move(ran.why);
        return std::nullopt;
      }
      ranDeck = std::move(ran.output);
      contents = *ranDeck;
    }
    NecOutput parsed;
    const NecConversion conversion = convertNecText(contents, cuts, &parsed);
    for (const NecNote& note : conversion.notes) {
      if (!notes) continue;
      // The viewer keeps every frequency of a sweep and steps through them.
      if (note.kind == NecNoteKind::otherFrequencies && conversion.converted && conversion.frequencyMHz)
        notes(shownSweepNote(fileName, parsed.frequencies.size(), *conversion.frequencyMHz));
      else
        notes(fileName + ": " + note.text);
    }
    throwAtLine(conversion.converted, conversion.errorLine, conversion.error);
    if (!conversion.converted) {
      why = conversion.error;
      return std::nullopt;
    }
    *circle = lopsidedCircle(conversion.pattern, conversion.notes);
    *elevationCircle = lopsidedCircle(conversion.pattern, conversion.notes, true);
    // The file as converted now: its sweep, or none.
    std::erase_if(sweeps->byFile, [&](const auto& entry) { return entry.first == fileName; });
    if (parsed.frequencies.size() > 1) keepSweep(parsed, cuts, fileName, conversion, *sweeps);
    return conversion.plotText;
  };
  return kind;
}

void convertEachFrequency(const NecOutput& output, const NecCutOptions& cuts,
                          const std::function<void(double mhz, const NecConversion& conversion)>& each) {
  // One index for all of them: which set holds which cut is worked out once, not once a frequency.
  const NecSweepIndex index(output, cuts.forwardDeg);
  for (const double mhz : output.frequencies) {
    NecCutOptions one = cuts;
    one.frequencyMHz = mhz;
    each(mhz, convertNecOutput(index, one));
  }
}

}  // namespace lobeview
