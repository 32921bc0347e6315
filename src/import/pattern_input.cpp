// The one road of a pattern file that is not a plot file: recognise it by its first bytes, read it whole into the
// imported record (or hand nec2c output to its own reader), and make the plot file's text the loader reads.
#include "import/pattern_input.h"

#include <memory>
#include <utility>

#include "import/nec_import.h"
#include "import/nec_recognition.h"
#include "plotfile/text_reader.h"

namespace lobeview {

bool isPatternFile(std::string_view head) {
  return isForeignInput(head) || recognisePattern(head.substr(0, kImportHeadBytes)).has_value();
}

PatternTextConversion convertPatternText(std::string_view contents, const NecCutOptions& cuts, ConvertedSweep* sweep) {
  PatternTextConversion result;
  if (isNecOutput(contents.substr(0, kNecBannerLookBytes))) {
    NecConversion conversion = convertNecText(contents, cuts);
    result.converted = conversion.converted;
    result.errorLine = conversion.errorLine;
    result.plotText = std::move(conversion.plotText);
    result.fullAzimuthDbi = lopsidedCircle(conversion.pattern, conversion.notes);
    result.fullElevationDbi = lopsidedCircle(conversion.pattern, conversion.notes, true);
    result.notes = std::move(conversion.notes);
    result.error = std::move(conversion.error);
    return result;
  }
  const std::optional<PatternFormat> format = recognisePattern(contents.substr(0, kImportHeadBytes));
  if (!format) {
    result.error = "not a pattern file of a known format";
    return result;
  }
  const ImportOutcome read = readPattern(*format, contents);
  if (!read.source) {
    result.errorLine = read.errorLine;
    result.error = std::string(patternFormatName(*format)) + ": " + read.error;
    return result;
  }
  ImportConversion conversion = convertImported(*read.source, cuts.frequencyMHz, cuts.forwardDeg);
  result.fullAzimuthDbi = lopsidedCircle(conversion.pattern, conversion.notes);
  result.fullElevationDbi = lopsidedCircle(conversion.pattern, conversion.notes, true);
  // A file of several frequencies is a sweep the viewer steps through: each frequency's plot file.
  if (sweep && conversion.error.empty() && read.source->patterns.size() > 1) {
    const std::optional<double> shown = conversion.pattern.frequencies.front().frequencyMHz;
    for (const ImportedPattern& pattern : read.source->patterns) {
      if (!pattern.frequencyMHz) continue;
      const ImportConversion each = convertImported(*read.source, float(*pattern.frequencyMHz), cuts.forwardDeg);
      if (!each.error.empty()) continue;
      if (pattern.frequencyMHz == shown) sweep->shown = sweep->plotTexts.size();
      sweep->frequenciesMHz.push_back(*pattern.frequencyMHz);
      sweep->plotTexts.push_back(each.plotText);
      sweep->fullAzimuthDbi.push_back(lopsidedCircle(each.pattern, each.notes));
      sweep->fullElevationDbi.push_back(lopsidedCircle(each.pattern, each.notes, true));
    }
  }
  result.notes = std::move(conversion.notes);
  result.error = std::move(conversion.error);
  result.converted = result.error.empty();
  result.plotText = std::move(conversion.plotText);
  return result;
}

void throwAtLine(const PatternTextConversion& conversion) {
  throwAtLine(conversion.converted, conversion.errorLine, conversion.error);
}

ConvertedInput patternConvertedInput(const NecCutOptions& cuts, std::function<void(const std::string&)> notes,
                                     NecDeckRunner runDeck) {
  ConvertedInput nec = necConvertedInput(cuts, notes, std::move(runDeck));
  ConvertedInput kind;
  kind.headBytes = kPatternHeadBytes;
  kind.recognise = isPatternFile;
  // The sweeps are nec2c's road's (owned by nec.convert, which the convert below holds), which also keeps those of
  // the other formats.
  kind.sweeps = nec.sweeps;
  auto circle = std::make_shared<std::vector<float>>();
  kind.takeFullAzimuth = [circle] { return std::exchange(*circle, {}); };
  auto elevationCircle = std::make_shared<std::vector<float>>();
  kind.takeFullElevation = [elevationCircle] { return std::exchange(*elevationCircle, {}); };
#if !defined(__EMSCRIPTEN__)
  kind.convertLarge = std::move(nec.convertLarge);  // nec2c output alone comes that large
  kind.convertStreamed = [streamed = std::move(nec.convertStreamed), take = nec.takeFullAzimuth,
                          takeElevation = nec.takeFullElevation, circle,
                          elevationCircle](const std::string& fileName, int fd) -> std::optional<std::string> {
    std::optional<std::string> text = streamed(fileName, fd);  // nec2c's long sweeps alone stream
    if (text) *circle = take(), *elevationCircle = takeElevation();
    return text;
  };
#endif
  kind.convert = [cuts, notes = std::move(notes), nec = std::move(nec), circle, elevationCircle](
                     const std::string& fileName, std::string_view contents,
                     std::string& why) -> std::optional<std::string> {
    circle->clear();
    elevationCircle->clear();
    // nec2c's files (a deck is run first) take nec2c's road; every other format this one.
    if (isForeignInput(contents.substr(0, kNecBannerLookBytes))) {
      std::optional<std::string> text = nec.convert(fileName, contents, why);
      *circle = nec.takeFullAzimuth();
      *elevationCircle = nec.takeFullElevation();
      return text;
    }
    ConvertedSweep sweep;
    PatternTextConversion conversion = convertPatternText(contents, cuts, nec.sweeps ? &sweep : nullptr);
    if (nec.sweeps) {
      std::erase_if(nec.sweeps->byFile, [&](const auto& entry) { return entry.first == fileName; });
      if (sweep.plotTexts.size() > 1) nec.sweeps->byFile.emplace_back(fileName, std::move(sweep));
    }
    *circle = std::move(conversion.fullAzimuthDbi);
    *elevationCircle = std::move(conversion.fullElevationDbi);
    for (const NecNote& note : conversion.notes)
      if (notes) notes(fileName + ": " + note.text);
    throwAtLine(conversion);
    if (!conversion.converted) {
      why = std::move(conversion.error);
      return std::nullopt;
    }
    return std::move(conversion.plotText);
  };
  return kind;
}

}  // namespace lobeview
