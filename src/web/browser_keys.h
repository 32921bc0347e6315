// The keys of a web page as the viewer takes them.
#pragma once

#include <string>
#include <string_view>

namespace lobeview {

// The pollKey string of a browser key, named as KeyboardEvent.key names it ("a", "Enter", "F1", "ArrowUp", " "):
// one code page 437 code for a key that types a printable character, a control character for Enter, Esc,
// Backspace and Tab, code 0 and the scan code for function and cursor keys; empty for a key the viewer does not
// know (Shift, a character outside code page 437).
std::string keyForBrowserKey(std::string_view name);

}  // namespace lobeview
