// The key-command loop, the help panel, the hint and the cutoff prompt.
#pragma once

#include <optional>
#include <string_view>

namespace lobeview {

struct Viewer;

// Runs commands until one ends the run (Esc, a closed window, the end of the key script); returns the exit status
// once the text screen is back.
int commandLoop(Viewer& v);
// One key of the loop (what the loop does with one pollKey string). The exit status when the key ended the run.
std::optional<int> dispatchKey(Viewer& v, std::string_view key);
void showHelpPanel(Viewer& v);
void showHelpHint(Viewer& v);
void promptCutoff(Viewer& v);

}  // namespace lobeview
