// The one road of a pattern file that is not a plot file: recognise it by its first bytes, read it whole into the
// imported record (or hand nec2c output to its own reader), and make the plot file's text the loader reads.
#include "import/pattern_input.h"

#include "import/nec_import.h"
#include "import/nec_recognition.h"
#include "plotfile/text_reader.h"

namespace lobeview {

bool isPatternFile(std::string_view head) {
  return isForeignInput(head) || recognisePattern(head.substr(0, kImportHeadBytes)).has_value();
}

PatternTextConversion convertPatternText(std::string_view contents, const NecCutOptions& cuts) {
  PatternTextConversion result;
  if (isNecOutput(contents.substr(0, kNecBannerLookBytes))) {
    NecConversion conversion = convertNecText(contents, cuts);
    result.converted = conversion.converted;
    result.plotText = std::move(conversion.plotText);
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
  result.notes = std::move(conversion.notes);
  result.error = std::move(conversion.error);
  result.converted = result.error.empty();
  result.plotText = std::move(conversion.plotText);
  return result;
}

void throwAtLine(const PatternTextConversion& conversion) {
  if (conversion.converted || conversion.errorLine == 0) return;
  PlotFileError error;
  error.kind = PlotFileError::Kind::file;
  error.line = conversion.errorLine;
  error.cause = conversion.error;
  throw error;
}

ConvertedInput patternConvertedInput(const NecCutOptions& cuts, std::function<void(const std::string&)> notes,
                                     NecDeckRunner runDeck) {
  ConvertedInput nec = necConvertedInput(cuts, notes, std::move(runDeck));
  ConvertedInput kind;
  kind.headBytes = kPatternHeadBytes;
  kind.recognise = isPatternFile;
  kind.sweeps = nec.sweeps;  // owned by nec.convert, which the convert below holds
  kind.convert = [cuts, notes = std::move(notes), necConvert = std::move(nec.convert)](
                     const std::string& fileName, std::string_view contents,
                     std::string& why) -> std::optional<std::string> {
    if (isForeignInput(contents.substr(0, kNecBannerLookBytes))) return necConvert(fileName, contents, why);
    PatternTextConversion conversion = convertPatternText(contents, cuts);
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
