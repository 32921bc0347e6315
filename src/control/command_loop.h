// The key-command loop, the help panel, the hint and the cutoff prompt.
#pragma once

#include <string_view>

namespace lobeview {

struct Viewer;

[[noreturn]] void commandLoop(Viewer& v);
// One key of the loop (what the loop does with one pollKey string).
void dispatchKey(Viewer& v, std::string_view key);
void showHelpPanel(Viewer& v);
void showHelpHint(Viewer& v);
void promptCutoff(Viewer& v);

}  // namespace lobeview
