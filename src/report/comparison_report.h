// --report --compare: the figures of several designs side by side, each with its difference to the first.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "import/nec_output.h"
#include "report/report.h"

namespace lobeview {

// One row per file and cut (the azimuth cuts first, then the elevation cuts): peak gain, -3 dB beamwidth,
// front-to-back and front-to-rear (azimuth), take-off angle (elevation), each with its difference to the first file
// that was read. Files are read as runReport reads them; one that cannot be is reported on err and left out.
// Result: the exit status, 1 if any file failed or out failed.
int runComparisonReport(const std::vector<std::string>& files, ReportFormat format, std::ostream& out,
                        std::ostream& err, const NecCutOptions& necCuts);

}  // namespace lobeview
