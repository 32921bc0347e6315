// The second help box. The old help panel (F1) stays as it always was; the keys this viewer added are listed in a
// box of the same make beside it, columns 23 to 50, and only those that do something at that moment.
#include "control/new_keys_box.h"

#include <array>
#include <cstring>

#include "control/comparison_keys.h"
#include "control/sweep.h"
#include "control/viewer.h"

namespace lobeview {

namespace {

constexpr int kBoxColumn = 23;
constexpr int kBoxRow = 2;
constexpr std::size_t kKeyField = 10;
constexpr std::size_t kTextField = 16;

bool always(const Viewer&) { return true; }
bool picturesSaved(const Viewer& v) { return v.savePictureKey; }
bool fullScreenSwitched(const Viewer& v) { return v.fullScreenKey; }

// One row per key, in the order the box lists them.
constexpr std::array kRows = {
    NewKeyRow{"O", "Overlay all", overlayApplies},
    NewKeyRow{"D", "Difference to 1", differenceApplies},
    NewKeyRow{"+", "Add antenna", addApplies},
    NewKeyRow{"PgDn/PgUp", "Next/prev. freq.", shownAntennaHasSweep},
    NewKeyRow{"\x1B \x1A", "Bearing cursor", always},
    NewKeyRow{"<Home>", "Cursor forward", always},
    NewKeyRow{"<End>", "Hide cursor", cursorShown},
    NewKeyRow{"F", "Sweep chart", shownAntennaHasSweep},
    NewKeyRow{"Ctrl+S", "Save picture", picturesSaved},
    NewKeyRow{"F11", "Full screen", fullScreenSwitched},
};

std::string border(char left, char right) {
  std::string line(1, left);
  line.append(kKeyField + kTextField, '\xC4');
  line += right;
  return line;
}

}  // namespace

std::span<const NewKeyRow> newKeyRows() { return kRows; }

std::string newKeyLine(const NewKeyRow& row) {
  const std::size_t keyLength = std::min(std::strlen(row.key), kKeyField);
  const std::size_t before = (kKeyField - keyLength) / 2;
  std::string key(before, ' ');
  key.append(row.key, keyLength);
  key.resize(kKeyField, ' ');
  std::string text(row.text, std::min(std::strlen(row.text), kTextField));
  text.resize(kTextField, ' ');
  return "\xB3" + key + text + "\xB3";
}

void showNewKeysBox(Viewer& v) {
  int row = kBoxRow;
  auto line = [&](const std::string& text) {
    v.surface.moveCursor(row++, kBoxColumn);
    v.surface.printText(text, true);
  };
  bool any = false;
  for (const NewKeyRow& r : kRows) {
    if (!r.appliesNow(v)) continue;
    if (!any) line(border('\xDA', '\xBF'));
    any = true;
    line(newKeyLine(r));
  }
  if (any) line(border('\xC0', '\xD9'));
}

}  // namespace lobeview
