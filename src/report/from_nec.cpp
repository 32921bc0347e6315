// The conversion mode: an nec2c output file in, a plot file the viewer loads out.
//
// The output is read whole, its pattern tables are turned into a plot file's text, and that text is written
// atomically, by default under the name the viewer derives from the output's own name ("yagi.out" gives
// "yagi.plt", so that "lobeview yagi" shows it), or to standard output for "--output=-". A sweep can be written as
// one plot file per frequency. Every message goes to err, prefixed with the name it is about.
#include <cmath>
#include <cstdio>
#include <ostream>

#include "plotfile/loader.h"
#include "plotfile/text_reader.h"
#include "report/atomic_file.h"
#include "report/nec_output.h"
#include "report/nec_recognition.h"
#include "report/report.h"

namespace lobeview {

namespace {

// The viewer opens nothing but plot files: a name given without the extension gets it.
std::string withPlotExtension(const std::string& name) { return hasPlotExtension(name) ? name : name + ".plt"; }

// "14050", "3525.5": the frequency in kHz with the decimals it has.
std::string kilohertzText(double mhz) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", mhz * 1000.0);
  std::string kHz = text;
  kHz.erase(kHz.find_last_not_of('0') + 1);
  if (kHz.back() == '.') kHz.pop_back();
  return kHz;
}

bool writePlot(const std::string& necOutput, const std::string& target, const std::string& text, bool force,
               std::ostream& out, std::ostream& err) {
  if (target == necOutput) {
    err << target << ": is the NEC output itself; nothing written\n";
    return false;
  }
  std::string error;
  switch (writeFileAtomically(target, text, force, error)) {
    case WriteResult::written:
      out << "Wrote " << target << '\n';
      return true;
    case WriteResult::exists:
      err << target << ": exists already (--force replaces it); nothing written\n";
      return false;
    case WriteResult::notRegularFile:
      err << target << ": exists and is not a regular file; nothing written\n";
      return false;
    case WriteResult::failed:
      break;
  }
  err << error << "; nothing written\n";
  return false;
}

}  // namespace

NecConversion convertNecText(std::string_view text, const NecCutOptions& cuts, NecOutput* parsed) {
  NecOutput output = parseNecOutput(text);
  if (output.sets.empty()) {
    if (const std::optional<std::string> stop = necStopLine(text)) {
      NecConversion failed;
      failed.error = "nec2c stopped before a pattern was computed: " + *stop;
      return failed;
    }
  }
  NecConversion conversion = convertNecOutput(output, cuts);
  if (parsed) *parsed = std::move(output);
  return conversion;
}

int runFromNec(const FromNecOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& name = options.necOutput;
  std::string text;
  try {
    if (!readPlotFile(name, text)) {
      err << name << ": cannot be opened\n";
      return 1;
    }
  } catch (const PlotFileError&) {
    err << name << ": cannot be read\n";
    return 1;
  }
  if (isNecInputDeck(text)) {
    err << name << " is a NEC input deck: run nec2c -i " << name << " -o " << necOutputNameFor(name) << " first\n";
    return 1;
  }
  const NecOutput output = parseNecOutput(text);
  if (output.sets.empty()) {
    if (const std::optional<std::string> stop = necStopLine(text)) {
      err << name << ": nec2c stopped before a pattern was computed: " << *stop << '\n';
      return 1;
    }
  }

  if (options.allFrequencies) {
    if (options.output == "-") {
      err << "--all-frequencies writes one file per frequency, not standard output; nothing written\n";
      return 1;
    }
    std::string base = options.output.empty() ? derivePlotFileName(name).fileName : options.output;
    if (hasPlotExtension(base)) base.resize(base.size() - 4);
    std::vector<double> frequencies = necFrequencies(output);
    int status = frequencies.empty() ? 1 : 0;
    if (frequencies.empty()) {
      const NecConversion conversion = convertNecOutput(output, options.cuts);
      err << name << ": " << (conversion.converted ? "no frequency stated" : conversion.error)
          << "; nothing written\n";
    }
    for (const double mhz : frequencies) {
      NecCutOptions cuts = options.cuts;
      cuts.frequencyMHz = float(mhz);
      const NecConversion conversion = convertNecOutput(output, cuts);
      const std::string at = name + " at " + frequencyText(mhz) + ": ";
      for (const std::string& note : conversion.notes) err << at << note << '\n';
      if (!conversion.converted) {
        err << at << conversion.error << "; nothing written\n";
        status = 1;
        continue;
      }
      const std::string target = base + "_" + kilohertzText(mhz) + "kHz.plt";
      if (!writePlot(name, target, conversion.plotText, options.force, out, err)) status = 1;
    }
    return status;
  }

  const NecConversion conversion = convertNecOutput(output, options.cuts);
  for (const std::string& note : conversion.notes) err << name << ": " << note << '\n';
  if (!conversion.converted) {
    err << name << ": " << conversion.error << "; nothing written\n";
    return 1;
  }

  // "-" is standard output, for a pipe: the plot text and nothing else goes there.
  if (options.output == "-") {
    out.write(conversion.plotText.data(), std::streamsize(conversion.plotText.size()));
    out.flush();
    if (!out) {
      err << "standard output: cannot be written\n";
      return 1;
    }
    return 0;
  }
  const std::string target =
      options.output.empty() ? derivePlotFileName(name).fileName : withPlotExtension(options.output);
  return writePlot(name, target, conversion.plotText, options.force, out, err) ? 0 : 1;
}

}  // namespace lobeview
