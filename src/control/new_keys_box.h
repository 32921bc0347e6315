// The second help box: the keys beyond the old viewer's that apply at the moment, beside the old help panel.
#pragma once

#include <span>
#include <string>

namespace lobeview {

struct Viewer;

// One row of the box: the key as the box names it (at most 10 characters, centred in its field as the old panel
// centres its keys), what it does (at most 16 characters), and whether it applies now.
struct NewKeyRow {
  const char* key;
  const char* text;
  bool (*appliesNow)(const Viewer& v);
};

// Every row, in the order the box lists them. A new key is one row here (new_keys_box.cpp).
std::span<const NewKeyRow> newKeyRows();
// The line of the box for a row: a vertical bar, the key centred in 10 columns, its text in 16, a vertical bar.
std::string newKeyLine(const NewKeyRow& row);
// Draws the box of the rows that apply now, from row 2 at column 23, so that it ends beside the old panel's
// column 51; nothing when no row applies. Precondition: the graphics mode is in force.
void showNewKeysBox(Viewer& v);

}  // namespace lobeview
