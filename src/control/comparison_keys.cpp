// The comparison keys. O and D switch every antenna onto one plot and back; each redraws the page shown and leaves
// the other page to be composed again before it is shown. The cursor keys move the bearing cursor over the page
// shown (bearing_cursor.cpp).
#include "control/comparison_keys.h"

#include "control/bearing_cursor.h"
#include "control/further_antennas.h"
#include "control/viewer.h"
#include "display/key_codes.h"

namespace lobeview {

namespace {

bool isKey(std::string_view key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

bool isScan(std::string_view key, int scanCode) { return key == keys::extended(scanCode); }

}  // namespace

bool overlayApplies(const Viewer& v) { return v.antennaCount >= 1; }
bool differenceApplies(const Viewer& v) { return v.antennaCount >= 2; }
bool addApplies(const Viewer& v) { return v.antennaCount < kMaxAntennas; }
bool cursorShown(const Viewer& v) { return v.extras.cursorShown; }

bool dispatchComparisonKey(Viewer& v, std::string_view key) {
  ViewExtras& e = v.extras;
  if (key == "+" && addApplies(v)) {
    addAntenna(v);
  } else if (isKey(key, 'O') && overlayApplies(v)) {
    e.overlay = !e.overlay;
    e.difference = false;
    redrawShownAndMarkOther(v);
  } else if (isKey(key, 'D') && differenceApplies(v)) {
    e.difference = !e.difference;
    e.overlay = false;
    redrawShownAndMarkOther(v);
  } else if (isScan(key, keys::kLeft)) {
    moveBearingCursor(v, CursorMove::left);
  } else if (isScan(key, keys::kRight)) {
    moveBearingCursor(v, CursorMove::right);
  } else if (isScan(key, keys::kHome)) {
    moveBearingCursor(v, CursorMove::home);
  } else if (isScan(key, keys::kEnd) && cursorShown(v)) {
    moveBearingCursor(v, CursorMove::end);
  } else {
    return false;
  }
  return true;
}

}  // namespace lobeview
