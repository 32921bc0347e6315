// Telling nec2c's files apart by their content: its output (a listing that opens with the program's banner), an
// input deck (data cards), and an output that nec2c ended before it computed a pattern.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lobeview {

// How far into a file nec2c's banner is looked for.
inline constexpr std::size_t kNecBannerLookBytes = 4096;

// True when the text opens as nec2c output does: the banner within its first kNecBannerLookBytes.
bool isNecOutput(std::string_view text);

// True when the text reads as a NEC input deck: its first lines are data cards (CM, GW, EX, FR, RP, EN, ...).
bool isNecInputDeck(std::string_view text);

// True when a file of this head is one the viewer opens besides plot files (nec2c output, a NEC input deck): the
// one question the file prompt's listing, its completion and the name rules ask of a file that is not named .plt.
bool isForeignInput(std::string_view head);

// What a deck's reason says where nec2c cannot be run: how to run it ("a NEC input deck: run nec2c -i yagi.nec -o
// yagi.out and open yagi.out"); the
// names as they are, for a writer that escapes what it shows.
std::string necDeckAdvice(const std::string& deckName);

// For nec2c output that ends before the run was complete: the last line nec2c wrote (its error message),
// trimmed. Nothing when the run ended normally or the text is no nec2c output.
std::optional<std::string> necStopLine(std::string_view text);

// The name nec2c's output of a deck usually gets: the deck's name with ".out" for its extension.
std::string necOutputNameFor(std::string_view deckName);

}  // namespace lobeview
