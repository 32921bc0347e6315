#include "import/nec_import.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "import/nec_recognition.h"
#include "plotfile/text_reader.h"

namespace lobeview {

namespace {

constexpr std::size_t kReadBytes = std::size_t(1) << 20;  // nec2c output is read a megabyte at a time

// A conversion that failed at a line of the output is said as the loader says a bad line of a plot file.
void throwAtItsLine(const NecConversion& conversion) {
  if (conversion.converted || conversion.errorLine == 0) return;
  PlotFileError error;
  error.kind = PlotFileError::Kind::file;
  error.line = conversion.errorLine;
  error.cause = conversion.error;
  throw error;
}

}  // namespace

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
  return "nec2c stopped before a pattern was computed: " + *stop;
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
    const auto& feed = conversion.pattern.frequencies.front().feedImpedanceOhm;
    sweep.impedanceOhms.emplace_back(feed ? feed->real() : 0.0, feed ? feed->imag() : 0.0);
    known = known && feed.has_value();
  });
  if (!known) sweep.impedanceOhms.clear();
  if (sweep.plotTexts.size() > 1) sweeps.byFile.emplace_back(fileName, std::move(sweep));
}

}  // namespace

std::vector<float> lopsidedCircle(const PatternRecord& pattern, const std::vector<NecNote>& notes) {
  if (pattern.frequencies.empty() || !pattern.frequencies.front().fullAzimuth) return {};
  for (const NecNote& note : notes)
    if (note.kind == NecNoteKind::asymmetric) return pattern.frequencies.front().fullAzimuth->gainDbi;
  return {};
}

ConvertedInput necConvertedInput(const NecCutOptions& cuts, std::function<void(const std::string&)> notes,
                                 NecDeckRunner runDeck) {
  ConvertedInput kind;
  auto sweeps = std::make_shared<ConvertedSweeps>();
  kind.sweeps = sweeps.get();
  auto circle = std::make_shared<std::vector<float>>();
  kind.takeFullAzimuth = [circle] { return std::exchange(*circle, {}); };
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
    throwAtItsLine(conversion);
    if (!conversion.converted) {
      why = conversion.error;
      return std::nullopt;
    }
    return conversion.plotText;
  };
#endif
  kind.headBytes = kNecBannerLookBytes;
  kind.recognise = [](std::string_view head) { return isForeignInput(head); };
  kind.convert = [cuts, notes = std::move(notes), runDeck = std::move(runDeck), sweeps, circle](
                     const std::string& fileName, std::string_view contents,
                     std::string& why) -> std::optional<std::string> {
    circle->clear();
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
        notes(fileName + ": " + note.text.substr(0, note.text.find(';')) + "; showing " +
              frequencyText(*conversion.frequencyMHz) + ": PgDn and PgUp step through the sweep");
      else
        notes(fileName + ": " + note.text);
    }
    throwAtItsLine(conversion);
    if (!conversion.converted) {
      why = conversion.error;
      return std::nullopt;
    }
    *circle = lopsidedCircle(conversion.pattern, conversion.notes);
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
