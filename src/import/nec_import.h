// The one road of nec2c output through the import room, which the viewer, --report and --from-nec all take:
// recognise it (nec_recognition.h), read it piece by piece into the parser (feedNecFile, or the whole text at
// once), tell a run that nec2c ended before a pattern (necStoppedEarly), convert one frequency or each in turn
// (convertNecOutput, convertEachFrequency) into the pattern record and the plot file's text, whose notes are typed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "import/nec_output.h"

namespace lobeview {

// A conversion that failed at a line of its source is said as the loader says a bad line of a plot file: thrown as
// PlotFileError; returns for any other.
void throwAtLine(bool converted, std::size_t errorLine, const std::string& error);

// Reads an open file to its end through the parser, a buffer's size at a time, and keeps its first headBytes in
// head (what tells a deck, an output and a stopped run apart). buffer is the reader's scratch, kept by a caller
// that reads many files; it is given its size here. False when a read failed (the parser then holds what came).
// Precondition: fd is open for reading.
bool feedNecFile(int fd, NecOutputParser& parser, std::string& head, std::size_t headBytes, std::string& buffer);

// For output that holds no pattern because nec2c stopped before it computed one: why, as the user is told it
// ("nec2c stopped before a pattern was computed: " and the last line nec2c wrote). head: the output's first bytes
// (at least kNecBannerLookBytes, or all of it).
std::optional<std::string> necStoppedEarly(const NecOutput& output, std::string_view head);

// The conversion of nec2c output text as the viewer takes it, nothing written: read whole, keeping only the sets
// the conversion takes; the conversion, or its error (also for a run that nec2c ended before a pattern). The
// parsed output, every set of it, is left in parsed when given.
NecConversion convertNecText(std::string_view text, const NecCutOptions& cuts, NecOutput* parsed = nullptr);

// nec2c output and NEC input decks as a kind of file the viewer opens by name and converts in memory, with the cuts
// given; what the conversion has to say (a lopsided pattern, a missing elevation cut) goes to notes, each line
// naming the file. A deck is first run by runDeck (the platform's, which starts nec2c) into its output; without
// runDeck the file's reason says how to run it.
struct NecDeckOutput {
  std::optional<std::string> output;  // nec2c's output listing
  std::string why;                    // none: why not
  bool notInstalled = false;          // none because there is no nec2c
};
using NecDeckRunner = std::function<NecDeckOutput(std::string_view deckText)>;
ConvertedInput necConvertedInput(const NecCutOptions& cuts, std::function<void(const std::string&)> notes,
                                 NecDeckRunner runDeck = {});

// The whole azimuth circle of a converted pattern where its halves differ (the conversion's notes say so), as
// ConvertedInput::takeFullAzimuth gives it; empty for a symmetric one, which is drawn as a plot file's mirrored half.
// elevation: the whole elevation circle where its lower half is not the mirror image of the upper
// (ConvertedInput::takeFullElevation's).
std::vector<float> lopsidedCircle(const PatternRecord& pattern, const std::vector<NecNote>& notes,
                                  bool elevation = false);

// Converts each frequency of the output in turn, in the order of the output, with the other cuts as given; each
// gets its conversion. Nothing when the output states no frequency.
void convertEachFrequency(const NecOutput& output, const NecCutOptions& cuts,
                          const std::function<void(double mhz, const NecConversion& conversion)>& each);

}  // namespace lobeview
