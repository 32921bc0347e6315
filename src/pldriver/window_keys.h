// The window's keys as the viewer's key strings: SDL's key codes of the keys that type no character, and typed text
// as code page 437 codes (window_driver.h declares textInputToCp437 for its tests).
#pragma once

#include <SDL.h>

#include <string>

namespace lobeview {

// The key string of an SDL key that types no character (Enter, Esc, Backspace, Tab, function and cursor keys, the
// keypad with Num Lock off); empty for the keys the viewer does not know.
std::string keyForKeycode(SDL_Keycode key, Uint16 modifiers);

}  // namespace lobeview
