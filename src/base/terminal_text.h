// Text for the user's terminal: what lobeview prints there (messages, reports) never carries a control character
// the terminal would obey. Every such character is written in a visible escaped form instead.
#pragma once

#include <string>
#include <string_view>

namespace lobeview {

// Any bytes as text that is safe to print: well-formed UTF-8 characters stay, except the controls: C0 (tab
// included), DEL and C1 (U+0080..U+009F), which become "\x1b" or "\u009b"; a byte that is no part of a well-formed
// character becomes "\xHH" (a lone 0x9B is the 8-bit CSI to some terminals).
std::string terminalText(std::string_view bytes);

// Well-formed UTF-8 as the text of a csv field: the controls escaped as above, except the tab, and each backslash
// doubled, so that the field read back and unescaped ("\\", "\xHH", "\uHHHH") is the original.
std::string csvEscapedText(std::string_view utf8);

// True for the code points a terminal may obey: C0, DEL and C1.
constexpr bool isControlCodePoint(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace lobeview
