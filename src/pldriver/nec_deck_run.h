// Running nec2c on a NEC input deck, so that a deck can be shown as its output would be.
//
// nec2c is started directly (never through a shell, so nothing in a file's name is ever interpreted), on a copy of
// the deck in a private temporary directory (mode 0700, the files in it 0600) that is removed when the run is over,
// on every path, and by the signal handlers of signals.h while it is in progress. Its time and the size of what it
// writes are bounded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lobeview {

struct NecDeckRun {
  std::optional<std::string> output;  // nec2c's output listing, also when it stopped at an error in the deck
  std::string why;                    // no output: why not ("nec2c was stopped after 120 s")
  bool notInstalled = false;          // no nec2c along PATH
};

// Where nec2c is found: the first executable "nec2c" along PATH; empty when there is none.
std::string findNec2c();

// Runs nec2c (found by findNec2c) on the deck's text and gives its output.
NecDeckRun runNecDeck(std::string_view deckText);

// Ends a run of nec2c in progress and removes its files; async-signal-safe (for the signal handlers).
void removeNecRunInProgress();

}  // namespace lobeview
