/*
 * Maps antenna indexes to their stored records, tells which one is on display, and moves a front
 * end's hooks into the viewer.
 */
#include "control/viewer.h"

#include <utility>

namespace lobeview {

const AntennaPlot& storedAntenna(const Viewer& v, int a) {
  if (a == kFirstAntenna) return v.first;
  if (a == kSecondAntenna) return v.second;
  return v.further[static_cast<std::size_t>(a - 2)];
}

// std::as_const picks the const overload; without it this would call itself endlessly.
AntennaPlot& storedAntenna(Viewer& v, int a) { return const_cast<AntennaPlot&>(storedAntenna(std::as_const(v), a)); }

void attachFrontEnd(Viewer& v, FrontEnd frontEnd) {
  v.surface.attachDriver(frontEnd.driver);
  v.writeError = std::move(frontEnd.writeError);
  v.onMissingDriver = std::move(frontEnd.onMissingDriver);
  if (frontEnd.convertedInput.recognise) v.finder.convertedInput = std::move(frontEnd.convertedInput);
}

int shownAntennaIndex(const Viewer& v) {
  // Tested first, since with a further antenna on display showingSecond names just the page.
  if (v.extras.furtherShown >= 2) return v.extras.furtherShown;
  return v.view.showingSecond != kFalse ? kSecondAntenna : kFirstAntenna;
}

}  // namespace lobeview
