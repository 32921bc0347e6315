// Frequency sweeps on the page: PgDn, PgUp and F through the import module, which keeps the sweeps (web_sweep.cpp).
#pragma once

#include "control/sweep.h"

namespace lobeview {

extern const SweepSupport kPageSweepSupport;

}  // namespace lobeview
