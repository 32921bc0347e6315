// The conversion mode: an nec2c output file in, a plot file the viewer loads out.
//
// The output is read whole, its pattern tables are turned into a plot file's text, and that text is written
// atomically, by default under the name the viewer derives from the output's own name ("yagi.out" gives
// "yagi.plt", so that "lobeview yagi" shows it), or to standard output for "--output=-". Every message goes to err, prefixed with the name it is about.
#include <ostream>

#include "plotfile/loader.h"
#include "plotfile/text_reader.h"
#include "report/atomic_file.h"
#include "report/nec_output.h"
#include "report/report.h"

namespace lobeview {

int runFromNec(const FromNecOptions& options, std::ostream& out, std::ostream& err) {
  std::string text;
  try {
    if (!readPlotFile(options.necOutput, text)) {
      err << options.necOutput << ": cannot be opened\n";
      return 1;
    }
  } catch (const PlotFileError&) {
    err << options.necOutput << ": cannot be read\n";
    return 1;
  }

  const NecConversion conversion =
      convertNecOutput(parseNecOutput(text), options.elevationDeg, options.frequencyMHz);
  for (const std::string& note : conversion.notes) err << options.necOutput << ": " << note << '\n';
  if (!conversion.converted) {
    err << options.necOutput << ": " << conversion.error << "; nothing written\n";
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
      options.output.empty() ? derivePlotFileName(options.necOutput).fileName : options.output;
  if (target == options.necOutput) {
    err << target << ": is the NEC output itself; nothing written\n";
    return 1;
  }
  std::string error;
  switch (writeFileAtomically(target, conversion.plotText, options.force, error)) {
    case WriteResult::written:
      out << "Wrote " << target << '\n';
      return 0;
    case WriteResult::exists:
      err << target << ": exists already (--force replaces it); nothing written\n";
      return 1;
    case WriteResult::notRegularFile:
      err << target << ": exists and is not a regular file; nothing written\n";
      return 1;
    case WriteResult::failed:
      break;
  }
  err << error << "; nothing written\n";
  return 1;
}

}  // namespace lobeview
